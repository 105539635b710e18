/*
 * Builds a modal panel, attaches it to the running scene and draws it apart from that scene's own
 * pass. Entering the scene creates a painter, which calls back into drawOverPlatformViews; that
 * raises a flag for the length of one visit, and without the flag visit draws nothing. Touches and
 * the back key both end in press, which closes the overlay before running the chosen button's
 * action.
 */
#include "app/desktop/DesktopOverlay.h"

#include <utility>

#ifdef __EMSCRIPTEN__
#include "app/web/IframeWebView.h"
#else
#include "engine/backend/html/HtmlWebView.h"
#endif
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/FrameOverlay.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

// Draws the overlay in the frame overlays' pass, in the system dialogs' layer above the web views.
class DesktopOverlay::Painter : public eng::FrameOverlay {
public:
    explicit Painter(DesktopOverlay& owner) : m_owner(owner) {}
    int overlayLayer() const override { return kSystemDialogLayer; }
    void drawOverlay(eng::Renderer& renderer) override { m_owner.drawOverPlatformViews(renderer); }

private:
    // A plain reference is enough: the overlay owns its painter and drops it in onExit.
    DesktopOverlay& m_owner;
};

namespace {

eng::Label* label(const std::string& text, const char* face, float size, float width) {
    auto* l = eng::Label::createWithTTF(text, std::string("ttf/") + face, size, eng::Size(width, 0),
                                        eng::TextHAlignment::Center, eng::TextVAlignment::Center);
    l->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return l;
}

}  // namespace

DesktopOverlay* DesktopOverlay::show(const std::string& title, const std::string& text,
                                     std::vector<Button> buttons) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    auto* overlay = create(title, text, std::move(buttons));
    scene->addChild(overlay, kZOrder, "desktop_overlay");
    return overlay;
}

namespace {
// The browser's web views are iframes over the canvas; the desktop's are drawn by the HTML renderer.
#ifdef __EMSCRIPTEN__
using PlatformWebView = IframeWebView;
#else
using PlatformWebView = eng::HtmlWebView;
#endif
}  // namespace

void DesktopOverlay::onEnter() {
    LayerColor::onEnter();
    // Each cover added here is taken back by the removeCover in onExit, which undoes these steps
    // in reverse order.
    PlatformWebView::addCover();
    m_painter = std::make_unique<Painter>(*this);
}

void DesktopOverlay::onExit() {
    m_painter.reset();
    PlatformWebView::removeCover();
    LayerColor::onExit();
}

void DesktopOverlay::visit(eng::Renderer& renderer, const eng::AffineTransform& parentTransform) {
    // The scene's own pass skips it: the painter draws it after the web views.
    if (m_painting) LayerColor::visit(renderer, parentTransform);
}

void DesktopOverlay::drawOverPlatformViews(eng::Renderer& renderer) {
    eng::Node* parent = getParent();
    if (!parent || !isRunning()) return;
    // The painter enters at this node instead of walking down from the scene, so hidden ancestors
    // have to be checked here or the overlay would show over a hidden parent.
    for (const eng::Node* n = parent; n; n = n->getParent())
        if (!n->isVisible()) return;
    m_painting = true;
    // The parent's world transform stands in for the one a walk down the scene would have passed
    // along.
    visit(renderer, parent->getNodeToWorldTransform());
    m_painting = false;
}

DesktopOverlay* DesktopOverlay::create(const std::string& title, const std::string& text,
                                       std::vector<Button> buttons) {
    auto* o = new DesktopOverlay();
    if (!o->init(title, text, std::move(buttons))) {
        // A failed overlay has not been autoreleased yet, so it is deleted directly.
        delete o;
        return nullptr;
    }
    o->autorelease();
    return o;
}

bool DesktopOverlay::init(const std::string& title, const std::string& text, std::vector<Button> buttons) {
    const eng::Size size = eng::Director::getInstance()->getVisibleSize();
    if (!initWithColor(eng::Color4B(0, 0, 0, 200), size.width, size.height)) return false;
    m_buttons = std::move(buttons);
    // At least one button always exists, so the size() - 1 in the row width and in the back key
    // handler cannot wrap around.
    if (m_buttons.empty()) m_buttons.push_back({"Close", {}});
    const float cx = size.width / 2, cy = size.height / 2;

    auto* panel = eng::LayerColor::create(eng::Color4B(245, 245, 250, 255), 680, 460);
    // Half of 680 by 460 is taken off the centre, as the position is the panel's lower left
    // corner.
    panel->setPosition(cx - 340, cy - 230);
    addChild(panel);
    auto* t = label(title, "Roboto-Bold.ttf", 40, 620);
    t->setTextColor(eng::Color4B(30, 30, 40, 255));
    t->setPosition(cx, cy + 160);
    addChild(t);
    auto* body = label(text, "Roboto-Light.ttf", 28, 600);
    body->setTextColor(eng::Color4B(50, 50, 60, 255));
    body->setPosition(cx, cy + 40);
    addChild(body);

    const float bw = 280, bh = 80, gap = 40;
    // Two buttons give 2 * 280 + 40 = 600, so the first starts at cx - 300 and the second at cx +
    // 20.
    const float total =
        static_cast<float>(m_buttons.size()) * bw + static_cast<float>(m_buttons.size() - 1) * gap;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto* b = eng::LayerColor::create(
            i == 0 ? eng::Color4B(39, 174, 96, 255) : eng::Color4B(120, 130, 140, 255), bw, bh);
        const float x = cx - total / 2 + static_cast<float>(i) * (bw + gap);
        b->setPosition(x, cy - 170);
        b->setName("desktop_overlay_button_" + std::to_string(i));
        addChild(b);
        // Kept in the same order as m_buttons: the index of the node that was hit is the index
        // press uses.
        m_buttonNodes.push_back(b);
        auto* bl = label(m_buttons[i].text, "Roboto-Bold.ttf", 30, bw);
        // The caption is a sibling of its button, not a child, so its centre is worked out in the
        // overlay's coordinates.
        bl->setPosition(x + bw / 2, cy - 170 + bh / 2);
        addChild(bl);
    }

    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Claiming every touch, also outside the buttons, is what keeps it from the game underneath.
    listener->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    listener->onTouchEnded = [this](eng::Touch* touch, eng::Event*) {
        for (std::size_t i = 0; i < m_buttonNodes.size(); ++i) {
            // Only the point where the touch ends counts. The buttons' boxes are in the overlay's
            // space, so the touch is converted to it first.
            if (m_buttonNodes[i]->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
                press(i);
                // press may have destroyed this overlay, so the loop must not go on to read its
                // members.
                return;
            }
        }
    };
    auto* dispatcher = eng::Director::getInstance()->getEventDispatcher();
    // Registered with this overlay as the target, which lets press remove both listeners in one
    // call.
    dispatcher->addEventListenerWithFixedPriority(listener, kTouchPriority, this);

    // The back key answers with the last button (Cancel, Skip, Close), as it closes a dialog on a device,
    // and never reaches the screen underneath.
    auto* keys = eng::EventListenerKeyboard::create();
    keys->onKeyPressed = [](eng::KeyCode key, eng::Event* e) {
        if (key == eng::KeyCode::Back) e->stopPropagation();
    };
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event* e) {
        if (key != eng::KeyCode::Back) return;
        e->stopPropagation();
        press(m_buttons.size() - 1);
    };
    dispatcher->addEventListenerWithFixedPriority(keys, kTouchPriority, this);
    return true;
}

void DesktopOverlay::press(std::size_t index) {
    // Keep the action: removing the overlay may destroy this object.
    std::function<void()> action = m_buttons[index].action;
    // Holds the object through removeFromParent; after the matching release no member may be
    // touched, only the local action.
    retain();
    // The listeners go before the action runs, so no further touch or key can press a button of a
    // closed overlay.
    eng::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    removeFromParent();
    release();
    if (action) action();
}
