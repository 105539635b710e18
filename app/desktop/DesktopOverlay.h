#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/FrameOverlay.h"
#include "engine/scene/Layer.h"

// A modal panel the desktop's simulated host lays over the running scene (an advert, a purchase, the
// rating page, a notice): a dimmed screen, a title, a text and a row of buttons. It takes every touch
// while it is shown, and the back key answers with the last button; a button's action runs after the
// overlay has closed itself. It stands for a system dialog, so it is drawn over the web views too
// (after them, not in the scene's own pass), which stay drawn under its dimming.
class DesktopOverlay : public eng::LayerColor {
public:
    struct Button {
        std::string text;
        std::function<void()> action;  // may be empty: the button only closes the overlay
    };
    // Over the running scene; null when no scene runs.
    static DesktopOverlay* show(const std::string& title, const std::string& text,
                                std::vector<Button> buttons);
    static DesktopOverlay* create(const std::string& title, const std::string& text,
                                  std::vector<Button> buttons);
    bool init(const std::string& title, const std::string& text, std::vector<Button> buttons);

private:
    // The base's argument-less init is not this class's way in; named here so it is not hidden.
    using eng::LayerColor::init;

public:
    std::string getDescription() const override { return "DesktopOverlay"; }
    // While it is in the running scene, web views give way to it, as to a system dialog.
    void onEnter() override;
    void onExit() override;
    void visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) override;

    // Above everything the game draws, and before every listener the game registers.
    static constexpr int kZOrder = 1 << 20;
    static constexpr int kTouchPriority = -1000;

private:
    class Painter;
    void press(std::size_t index);
    void drawOverPlatformViews(eng::Renderer& renderer);
    std::unique_ptr<Painter> m_painter;
    bool m_painting = false;
    std::vector<Button> m_buttons;
    std::vector<eng::Node*> m_buttonNodes;
};
