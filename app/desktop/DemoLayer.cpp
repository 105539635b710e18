/*
 * Builds a single screen that exercises the engine's drawing, actions, input and storage. All the
 * work is in init(), which lays out fixed content once from the visible size; after that only the
 * spinner's action and the two button listeners change anything. A tap goes from its listener to
 * the member count, then to the key-value store and the counter label. The other button pushes a
 * web page scene over this one.
 */
#include "app/desktop/DemoLayer.h"

#include "app/desktop/DemoWebLayer.h"

#include "engine/action/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/ImageButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"

namespace {

// Anchors the label at its centre, so captions and the pictures they belong to can share one
// coordinate. The text colour is left alone; callers that draw on a light panel set their own.
eng::Label* makeLabel(const std::string& text, const std::string& face, float size, eng::Vec2 at,
                      eng::Size dims = eng::Size::ZERO) {
    auto* label = eng::Label::createWithTTF(text, "ttf/" + face, size, dims, eng::TextHAlignment::Center,
                                            eng::TextVAlignment::Center);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(at);
    return label;
}

}  // namespace

eng::Scene* DemoLayer::createScene() {
    auto* scene = eng::Scene::create();
    scene->addChild(DemoLayer::create(), 0, "demo");
    return scene;
}

DemoLayer* DemoLayer::create() {
    return eng::createWithInit<DemoLayer>();
}

// Stops before adding any child if the base layer fails to initialise.
bool DemoLayer::init() {
    if (!Layer::init()) return false;
    const eng::Size size = eng::Director::getInstance()->getVisibleSize();
    // Titles and badges hang from the top edge, the panel sits around the middle and the buttons
    // stand on the bottom edge, so a change in height moves the groups relative to each other. At
    // 800 by 1422, the badge row is at 1002 and the panel centre at 671.
    const float w = size.width, h = size.height, cx = w / 2;
    setContentSize(size);

    // Order -10 keeps the backdrop behind the stripe at -1 and the rest at the default order.
    addChild(eng::LayerColor::create(eng::Color4B(28, 40, 64, 255), w, h), -10);

    addChild(makeLabel("Picturo engine demo", "Roboto-Bold.ttf", 60, {cx, h - 110}));
    addChild(makeLabel("Roboto Light: a quick brown fox jumps", "Roboto-Light.ttf", 34, {cx, h - 185}));
    addChild(makeLabel("Roboto Bold: over the lazy dog", "Roboto-Bold.ttf", 34, {cx, h - 235}));

    // One row of the same picture drawn five ways.
    const float rowY = h - 420;
    struct Variant {
        const char* caption;
        float rotation, scale;
        eng::Color3B color;
        uint8_t opacity;
    };
    const Variant variants[] = {
        {"plain", 0, 0.75f, eng::Color3B{255, 255, 255}, 255},
        {"rotated 30\xC2\xB0", 30, 0.75f, eng::Color3B{255, 255, 255}, 255},
        {"scaled 1.1\xC3\x97", 0, 1.1f, eng::Color3B{255, 255, 255}, 255},
        {"tinted", 0, 0.75f, eng::Color3B{255, 70, 70}, 255},
        {"50% opacity", 0, 0.75f, eng::Color3B{255, 255, 255}, 128},
    };
    // A stripe behind the last picture shows that it blends.
    auto* stripe = eng::LayerColor::create(eng::Color4B(230, 60, 200, 255), 60, 200);
    // 700 is the x of the fifth badge (100 + 150 * 4). Subtracting half the stripe's 60 by 200
    // size centres it there, because the position given is its lower left corner.
    stripe->setPosition(700 - 30, rowY - 100);
    addChild(stripe, -1, "stripe");
    // The bound must match the number of entries in variants.
    for (int i = 0; i < 5; ++i) {
        const Variant& v = variants[i];
        const float x = 100 + 150 * static_cast<float>(i);
        auto* sprite = eng::Sprite::create("demo/badge.png");
        sprite->setPosition(x, rowY);
        sprite->setRotation(v.rotation);
        sprite->setScale(v.scale);
        sprite->setColor(v.color);
        sprite->setOpacity(v.opacity);
        sprite->setName(std::string("badge_") + std::to_string(i));
        addChild(sprite);
        addChild(makeLabel(v.caption, "Roboto-Light.ttf", 24, {x, rowY - 115}));
    }

    // A 96-pixel picture stretched to a large panel: corners kept, edges and centre stretched.
    const float panelY = h / 2 - 40;
    auto* panel = eng::NineSliceSprite::create("demo/panel.png");
    // Sets a target size instead of a scale, since scaling would enlarge the corners too.
    panel->setPreferredSize(eng::Size(640, 340));
    panel->setPosition(cx, panelY);
    panel->setName("panel");
    addChild(panel);
    auto* tinted = eng::NineSliceSprite::create("demo/panel.png");
    tinted->setPreferredSize(eng::Size(220, 70));
    tinted->setColor(eng::Color3B{120, 200, 255});
    tinted->setPosition(cx, panelY - 110);
    addChild(tinted);
    auto* heading = makeLabel("Nine-slice panel", "Roboto-Bold.ttf", 40, {cx, panelY + 110});
    heading->setTextColor(eng::Color4B(122, 79, 29, 255));
    addChild(heading);
    // The 560 width leaves 40 points on each side of the 640 panel.
    auto* body = makeLabel(
        "Its corners keep their size while the edges and the centre stretch to 640 \xC3\x97 340 points.",
        "Roboto-Light.ttf", 28, {cx, panelY + 20}, eng::Size(560, 0));
    body->setTextColor(eng::Color4B(60, 40, 20, 255));
    addChild(body);
    auto* chip = makeLabel("tinted", "Roboto-Bold.ttf", 28, {cx, panelY - 110});
    chip->setTextColor(eng::Color4B(20, 40, 80, 255));
    addChild(chip);

    // A button that counts taps, kept in the store so that a restart shows what was saved.
    m_taps = eng::KeyValueStore::getInstance()->getIntegerForKey("demo_taps", 0);
    auto* button = eng::ImageButton::createWithFile("demo/button.png");
    button->setPosition(cx, 330);
    button->setName("tap_button");
    button->setTag(7);
    // The listener uses m_counter, which is assigned only further down; that works because it
    // reads the member when a tap arrives, after init() has finished. With 4 stored, the next tap
    // stores 5 and shows "Taps: 5".
    button->addClickEventListener([this](eng::ImageButton*) {
        ++m_taps;
        eng::KeyValueStore::getInstance()->setIntegerForKey("demo_taps", m_taps);
        m_counter->setString("Taps: " + std::to_string(m_taps));
    });
    addChild(button);
    // The caption is a sibling of the button, not its child, so moving the button means changing
    // both positions.
    addChild(makeLabel("Tap me", "Roboto-Bold.ttf", 34, {cx, 330}));
    m_counter = makeLabel("Taps: " + std::to_string(m_taps), "Roboto-Light.ttf", 32, {cx, 240});
    m_counter->setName("tap_count");
    addChild(m_counter);

    // The web view on the more-apps page, drawn by the HTML renderer.
    auto* web = eng::ImageButton::createWithFile("demo/button.png");
    web->setPosition(cx, 110);
    web->setScale(0.7f);
    web->setName("web_button");
    web->addClickEventListener([](eng::ImageButton*) {
        // The host setting may be a bare host name or an address with its scheme.
        const std::string host = PICTURO_DEMO_WEB_HOST;
        // A host without "://" gets the https scheme; one that has it keeps its own, so a plain
        // http server works too.
        const std::string page =
            (host.find("://") == std::string::npos ? "https://" : "") + host + "/index1.html";
        // Pushing, not replacing, keeps this layer and its count for when the page is popped.
        eng::Director::getInstance()->pushScene(DemoWebLayer::createScene(page));
    });
    addChild(web);
    addChild(makeLabel("Web page", "Roboto-Bold.ttf", 26, {cx, 110}));

    auto* spinner = eng::Sprite::create("demo/badge.png");
    spinner->setScale(0.4f);
    spinner->setPosition(w - 80, 100);
    spinner->setName("spinner");
    // A full turn every 4 seconds ends at the angle it started from, so the repeat shows no jump.
    spinner->runAction(eng::RepeatForever::create(eng::RotateBy::create(4, 360)));
    addChild(spinner);
    return true;
}
