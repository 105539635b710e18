#pragma once
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"

namespace eng {
class Action;
class EventListenerTouchOneByOne;
class NineSliceSprite;
class Sprite;
class Touch;
}  // namespace eng

class ZGame;
class ZLabel;

// The base of every dialog: a nine-slice panel that pops up in the middle of its screen's dialog host,
// darkens the host while shown, takes every touch while attached (also while closing), and removes itself
// after its closing animation. Opening a dialog removes the one that was on top of the host at once.
//
// A concrete dialog provides a static createDialog(host) that returns createOn<Itself>(host) (declaring
// `friend class ZDialog` so the factory may construct it); its own init(host) calls ZDialog::init first,
// then builds its content on `panel` with the helpers below (close button, buttons, labels). The caller
// then calls show(). The base closes the dialog on its close button and on the back key; a dialog that
// wants more overrides onClick or dismiss and passes what it does not handle on to the base.
class ZDialog : public eng::Layer {
public:
    // The close button's tag in every dialog; a dialog numbers its own buttons from 1.
    static constexpr int kCloseTag = 0;
    // Timings and sizes of every dialog.
    static constexpr float kPanelWidth = 820, kPanelHeight = 1080;
    static constexpr float kPopOvershoot = 1.15f;
    static constexpr float kPopGrowTime = 0.16f, kPopSettleTime = 0.05f;
    static constexpr float kCloseTime = 0.2f;
    static constexpr float kHostShowFadeTime = 0.25f, kHostHideFadeTime = 0.2f;
    static constexpr uint8_t kHostShownOpacity = 175;
    static constexpr int kTouchPriority = -14;
    // The room kept on each side of a panel that had to be made smaller to fit on the screen.
    static constexpr float kScreenMargin = 20;
    // The action tag of the host's darkening fade: a dialog's fade replaces one still running from the
    // dialog before it, so the host's opacity never depends on the order in which two fades step.
    static constexpr int kHostFadeActionTag = 0x2D1A;
    // The action tag of the panel's pop-in or pop-out.
    static constexpr int kPanelActionTag = 0x2D1B;
    static constexpr const char* kPanelImage = "dialog.png";
    static constexpr const char* kShowSound = "sounds/Guess_Window_Appear.mp3";
    static constexpr const char* kHideSound = "sounds/Window_Disappear.mp3";
    static constexpr const char* kCloseFrame = "dialog-close.png";
    // The grey of the dialogs' body text.
    static constexpr eng::Color3B kTextColor{91, 91, 91};
    // The yellow text buttons ("Rate The App", the daily reward's claim).
    static constexpr const char* kTextButtonImage = "white-button.png";
    static constexpr float kTextButtonWidth = 420, kTextButtonHeight = 96;
    static constexpr eng::Color3B kTextButtonTint{249, 203, 3};

    // The panel's shown scale for a screen type (1.0 for a type outside 0..4).
    static float scaleForScreenType(int screenType);

    // Pops the dialog in with its sound; false if it is already shown.
    bool show();
    // Pops it out with its sound, then removes it from the host; false if it is not shown.
    bool hide();
    bool isShown() const { return shown; }

    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override { return "ZDialog"; }

    // A clickable was tapped: the touch began and ended on it. The base closes on the close button.
    virtual void onClick(eng::Node* node);
    // Every event of the custom channel while the dialog is attached to a running screen.
    virtual void onNewCustomEvent(std::string name);
    // The closing animation has finished; the dialog removes itself right after.
    virtual void onDialogDidHide();
    // The back key was released while this dialog is the top one of the host; the base closes.
    virtual void dismiss();

    eng::NineSliceSprite* getPanel() const { return panel; }
    eng::LayerColor* getDialogHost() const { return dialogHost; }
    float getDialogScale() const { return dialogScale; }
    // The scale the panel settles on when shown: the screen type's, unless the panel would then be wider
    // (or taller) than its host, the visible screen; it is then made smaller to fit with kScreenMargin
    // on each side.
    float shownScale() const;

protected:
    ZDialog();
    ~ZDialog() override;

    // The factory of every dialog: null when init fails (the half-built dialog is destroyed), otherwise
    // autoreleased and attached to `host`, not yet shown.
    template <class Dialog>
    static Dialog* createOn(eng::LayerColor* host) {
        auto* dialog = new Dialog();
        if (!dialog->init(host)) {
            delete dialog;
            return nullptr;
        }
        dialog->autorelease();
        return dialog;
    }

    // Builds the panel of `panelSize` and attaches the dialog to `host`; false only if the layer cannot
    // initialise or there is no host.
    bool init(eng::LayerColor* host, eng::Size panelSize = {kPanelWidth, kPanelHeight});

    // The panel's content, in the panel's coordinates. Buttons are clickable in the order they are added.
    // The close button: the "close" frame at `at`, tagged kCloseTag.
    eng::Sprite* addCloseButton(eng::Vec2 at);
    // A sprite of the frame `frame` at `at`, tagged `tag`; `name` says what it is to tests and tools.
    eng::Sprite* addButton(const char* frame, eng::Vec2 at, int tag, const char* name = nullptr);
    // A yellow button at `at`, tagged `tag`, with `text` in black on it; returns the text's label.
    ZLabel* addTextButton(const std::string& text, float textSize, eng::Vec2 at, int tag);
    // A label at `at`; wrapped to `width` points when it is not 0.
    ZLabel* addLabel(const std::string& text, float size, bool bold, eng::Color3B color, eng::Vec2 at,
                     float width = 0);

private:
    // The base's argument-less init is not this class's way in; named here so it is not hidden.
    using eng::Layer::init;

protected:
    eng::RefPtr<eng::EventListenerTouchOneByOne> touchListener;
    eng::RefPtr<eng::Node> pressedNode;
    float dialogScale = 1.0f;
    bool shown = false;
    eng::LayerColor* dialogHost = nullptr;  // the host owns the dialog, not the other way round
    eng::RefPtr<eng::NineSliceSprite> panel;
    // Tappable children of the panel, in hit-test order.
    std::vector<eng::RefPtr<eng::Node>> clickables;
    ZGame* game = nullptr;

private:
    void finishHiding();
    void runPanelAnimation(eng::Action* animation);
    void runHostFade(float duration, uint8_t opacity);
    eng::Node* clickableAt(eng::Vec2 world) const;
    // Whether a clickable's box holds the screen point `world`.
    bool panelContains(const eng::Node* node, eng::Vec2 world) const;
};
