/*
 * Builds the screen shown once no puzzle is left and turns its touches into navigation, sharing
 * and host calls. init() lays out a top bar on contentLayer and a panel with coordinates of its
 * own, each with its own list of touchable nodes: clickables for the base layer's listener,
 * panelButtons for the listener that onEnter() adds and onExit() removes. A press and release on a
 * panel button lead to onClick(), where the node's tag picks the action. The coin label follows
 * the balance through shownBalance, refreshed by the coins event and, if needed, when the
 * transition ends.
 */
#include "game/play/GameCompletedScene.h"
#include "game/bridge/Achievements.h"
#include "game/core/GameEvents.h"
#include "game/framework/Art.h"
#include "game/play/TopBar.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/platform/UrlOpener.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/play/PlayLinks.h"

#if !defined(PICTURO_SHARE_LINK) || !defined(PICTURO_FACEBOOK_SHARE_URL) || \
    !defined(PICTURO_TWITTER_SHARE_URL)
#error "the share addresses are set by the build (game/CMakeLists.txt)"
#endif

namespace {

const char* const kTag = "GameCompletedScene";
constexpr const char* kClickSound = "sounds/Click.mp3";

// The panel by screen type 0 to 4.
struct CompletedLayout {
    float panelCentreY;
    float panelHeight;
};
constexpr CompletedLayout kLayouts[5] = {
    {.panelCentreY = 850, .panelHeight = 1000}, {.panelCentreY = 740, .panelHeight = 1000},
    {.panelCentreY = 660, .panelHeight = 1000}, {.panelCentreY = 600, .panelHeight = 960},
    {.panelCentreY = 525, .panelHeight = 900},
};

struct Metrics {
    static constexpr float kContentWidth = 1250;
    static constexpr float kBackX = 70, kCoinsBarX = 400, kCoinLabelX = 410, kMenuX = 730;
    static constexpr float kCoinLabelSize = 40;
    static constexpr float kPanelWidth = 800;
    // Fractions of the panel height, as in kPanelButtons: 0.89 puts the heading at 890 on a panel
    // 1000 high and at 801 on one 900 high.
    static constexpr float kHeadingY = 0.89f, kSubheadingY = 0.77f, kNoteY = 0.655f;
    static constexpr float kHeadingSize = 90, kSubheadingSize = 62, kNoteSize = 42, kNoteWidth = 650;
    static constexpr float kButtonWidth = 480, kButtonHeight = 92, kButtonTextSize = 34;
    static constexpr float kTransitionTime = 0.2f;
    static constexpr eng::Color3B kButtonTextColor{91, 91, 91};
    // The label's default white cannot be read on the light background the screen stands on.
    static constexpr eng::Color3B kHeadingColor{70, 70, 70};
};
using M = Metrics;

struct PanelButton {
    int tag;
    const char* name;  // for tests and tools (docs/automation.md)
    const char* text;
    float y;  // fraction of the panel height
};
// init() builds the buttons from this table, and onClick() needs a case for each tag in it.
constexpr PanelButton kPanelButtons[] = {
    {GameCompletedScene::kRateTag, "rate", "RATE APP", 0.48f},
    {GameCompletedScene::kMoreAppsTag, "more_apps", "MORE APPS", 0.36f},
    {GameCompletedScene::kFacebookTag, "share_facebook", "SHARE ON FACEBOOK", 0.24f},
    {GameCompletedScene::kTwitterTag, "share_twitter", "SHARE ON TWITTER", 0.12f},
};

}  // namespace

eng::Scene* GameCompletedScene::createScene() {
    auto* scene = eng::Scene::create();
    // Unnamed: only the puzzle screen, named "z_layer", takes the banner bar.
    if (GameCompletedScene* layer = create()) scene->addChild(layer);
    return scene;
}

GameCompletedScene* GameCompletedScene::create() {
    auto* layer = new GameCompletedScene();
    // Nothing else owns the object until autorelease(), so a failed init() has to be followed by a
    // delete here.
    if (!layer->init()) {
        ENG_LOGE(kTag, "the game-completed screen could not be built");
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Runs before init(), which reads both panel values to place the panel and everything on it.
GameCompletedScene::GameCompletedScene() {
    // A type outside 0..4 is never classified; it gets the tallest layout rather than a read past the table.
    const CompletedLayout& layout = kLayouts[(screenType >= 0 && screenType <= 4) ? screenType : 0];
    panelCentreY = layout.panelCentreY;
    panelHeight = layout.panelHeight;
}

GameCompletedScene::~GameCompletedScene() = default;

// Gives up at the first part that cannot be made, and create() then discards the half-built layer.
// A panel text that cannot be made is merely left out.
bool GameCompletedScene::init() {
    if (!ZLayer::init()) return false;
    const float V = visibleHeight;
    const float s = layerScale;
    const float T = topBarHeight;
    const float P = panelHeight;

    contentLayer = eng::Layer::create();
    if (!contentLayer) return false;
    contentLayer->setContentSize({M::kContentWidth, V});
    addChild(contentLayer);

    // Added before the bar's buttons, so that they are drawn over it.
    addBackdropAndTopBar(contentLayer, V, T * s);

    // The bar's middle line, half its scaled height below the top: with V at 1600, T at 100 and s
    // at 1 it is 1550.
    const float barY = V - T * s / 2;
    auto barButton = [&](const char* frame, float x, int tag, const char* name) {
        eng::Sprite* b = frameSprite(frame);
        b->setPosition(x, barY);
        b->setScale(s);
        b->setTag(tag);
        b->setName(name);
        contentLayer->addChild(b);
        // This list is for nodes placed on contentLayer; the panel's buttons go into panelButtons
        // because their positions are in the panel's space.
        clickables.push_back(b);
        return b;
    };
    barButton("back.png", M::kBackX, kBackTag, "back");
    eng::Sprite* coinsBar = barButton("coins-bar.png", M::kCoinsBarX, kCoinsTag, "coins");
    // Remembered so that onEnterTransitionDidFinish() can tell whether the balance has moved since
    // the label was built.
    shownBalance = game->getCoins();
    coinLabel = ZLabel::create(std::to_string(shownBalance), M::kCoinLabelSize * s, true);
    // Unlike the panel's texts, this label must exist: showBalanceAfterChange() uses it without a
    // check.
    if (!coinLabel) return false;
    coinLabel->setColor(eng::Color3B::BLACK);
    coinLabel->setPosition(M::kCoinLabelX, coinsBar->getPositionY());
    contentLayer->addChild(coinLabel);
    barButton("menu.png", M::kMenuX, kMenuTag, "menu");

    panel = eng::Layer::create();
    if (!panel) return false;
    panel->setContentSize({M::kPanelWidth, P});
    // With the anchor honoured and set to the middle, setPosition() places the panel's centre,
    // which is what panelCentreY gives, and scaling leaves that centre in place.
    panel->setIgnoreAnchorPointForPosition(false);
    panel->setAnchorPoint({0.5f, 0.5f});
    panel->setPosition(400, panelCentreY);
    panel->setScale(s);
    contentLayer->addChild(panel);

    auto text = [&](const char* content, float size, float y) {
        ZLabel* label = ZLabel::create(content, size, false);
        if (!label) return static_cast<ZLabel*>(nullptr);
        // 400 is half of kPanelWidth, so the texts and buttons share the panel's middle line.
        label->setPosition(400, y);
        label->setColor(M::kHeadingColor);
        panel->addChild(label);
        return label;
    };
    text("Congratulations!", M::kHeadingSize, M::kHeadingY * P);
    text("You've Beat the Game!", M::kSubheadingSize, M::kSubheadingY * P);
    if (ZLabel* note =
            text("More levels will be added via an app update very soon!", M::kNoteSize, M::kNoteY * P)) {
        note->setWidth(M::kNoteWidth);
    }

    for (const PanelButton& entry : kPanelButtons) {
        eng::NineSliceSprite* button = eng::NineSliceSprite::create("white-button.png");
        if (!button) return false;
        button->setPreferredSize({M::kButtonWidth, M::kButtonHeight});
        button->setPosition(400, entry.y * P);
        button->setTag(entry.tag);
        button->setName(entry.name);
        panel->addChild(button);
        panelButtons.add(button);
        // The text is a sibling of the button, not its child, so both are given the same y: 0.48
        // is 480 on a panel 1000 high. text() applies the heading colour, which is why the colour
        // is set again.
        if (ZLabel* label = text(entry.text, M::kButtonTextSize, entry.y * P)) {
            label->setColor(M::kButtonTextColor);
        }
    }

    // On every build: the achievement bookkeeping passes it to the host only once.
    PCCompleteAchievement(kCompletedAchievement);
    return true;
}

// Paired with onExit(), which drops the listener; entering again, as after a pushed scene is
// popped, therefore needs a new one.
void GameCompletedScene::onEnter() {
    ZLayer::onEnter();
    panelListener = eng::EventListenerTouchOneByOne::create();
    // A touch claimed by a panel button goes no further, so listeners behind this one do not act
    // on it as well. An unclaimed touch still passes on to them.
    panelListener->setSwallowTouches(true);
    panelListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onPanelTouchBegan(t); };
    panelListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onPanelTouchEnded(t); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        panelListener, kTouchPriority, this);
}

void GameCompletedScene::onEnterTransitionDidFinish() {
    ZLayer::onEnterTransitionDidFinish();
    // The puzzle screen credits the coins still flying from its last puzzle when it goes, at the end of
    // the slide, after this screen was built and out of reach of the channel.
    if (game->getCoins() != shownBalance) showBalanceAfterChange();
}

// Updates shownBalance together with the label, so that comparing it with the game's balance tells
// whether the label is out of date.
void GameCompletedScene::showBalanceAfterChange() {
    shownBalance = game->getCoins();
    // Large enough for any 32-bit balance: a space, a sign, ten digits and the terminator take 13
    // bytes.
    char text[16];
    std::snprintf(text, sizeof text, " %d", shownBalance);
    coinLabel->setString(text);
}

void GameCompletedScene::onExit() {
    ZLayer::onExit();
    // The check lets onExit() run with no listener in place, and the reset marks it as gone.
    if (panelListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(panelListener);
        panelListener.reset();
    }
}

// The panel is both moved and scaled, so the touch is converted to its space before it is compared
// with the buttons.
bool GameCompletedScene::onPanelTouchBegan(eng::Touch* touch) {
    if (eng::Node* button = panelButtons.pick(panel->convertToNodeSpace(touch->getLocation()))) {
        // Kept until the release, which counts only over the button where the touch began.
        touchedNode = button;
        return true;
    }
    // Not claimed: the base layer's listener takes the top-bar buttons.
    touchedNode.reset();
    return false;
}

// Sliding off the button before lifting the finger cancels the click: the release point is tested
// against the remembered button, not against the whole list.
void GameCompletedScene::onPanelTouchEnded(eng::Touch* touch) {
    const eng::Vec2 p = panel->convertToNodeSpace(touch->getLocation());
    if (HitList::contains(touchedNode, p)) {
        eng::RefPtr<eng::Node> node = touchedNode;  // alive through the handler
        onClick(node);
    } else {
        touchedNode.reset();
    }
}

void GameCompletedScene::goHome() {
    const auto& factory = PlayLinks::get().homeScene;
    if (!factory) {
        ENG_LOGW(kTag, "no home screen is installed; back stays on the game-completed screen");
        return;
    }
    // Replaces this scene, so it is not kept beneath the home screen. The more-apps screen is
    // pushed instead, which leaves this one waiting below it.
    eng::Director::getInstance()->replaceScene(
        eng::TransitionSlideIn::create(M::kTransitionTime, factory(), false));
}

// Letters, digits and - _ . ~ are copied as they are, and each other byte becomes % and two hex
// digits, so "a/b?c" turns into "a%2Fb%3Fc" and cannot be taken for part of the page's own
// address. The prefix is copied unchanged, so it must already be encoded.
std::string GameCompletedScene::shareUrl(const std::string& pagePrefix, const std::string& gameLink) {
    std::string url = pagePrefix;
    // The bytes must be unsigned: a signed 0xC3 would reach %02X as 0xFFFFFFC3 and be cut to "%FF"
    // by the small buffer instead of giving "%C3".
    for (unsigned char c : gameLink) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            url += static_cast<char>(c);
        } else {
            // The percent sign, two digits and the terminator fill the four bytes exactly.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

// The click sounds whether or not the page opens, but the shared flag is set only after openUrl()
// succeeds. That means the page was handed over, not that the player posted anything. `network`
// serves the log alone; `facebook` chooses the flag.
void GameCompletedScene::share(const char* network, const std::string& pagePrefix, bool facebook) {
    game->playSound(kClickSound);
    const std::string url = shareUrl(pagePrefix, PICTURO_SHARE_LINK);
    // The opener refuses anything but web and store links; a refused or failed hand-over is not a share.
    if (!eng::UrlOpener::openUrl(url)) {
        ENG_LOGW(kTag, "the %s share page could not be opened", network);
        return;
    }
    ENG_LOGI(kTag, "opened the %s share page", network);
    if (facebook) {
        game->setFBShared(true);
    } else {
        game->setTweeted(true);
    }
}

// Top-bar and panel buttons share this one switch, so their tags must differ across both groups.
// An unknown tag does nothing.
void GameCompletedScene::onClick(eng::Node* node) {
    switch (node->getTag()) {
        case kBackTag:
            goHome();
            game->playSound(kClickSound);
            break;
        case kMenuTag:
            // contentLayer is passed as the host because onBackButtonPressed() looks for the open
            // menu among that layer's children.
            PlayLinks::get().openSideMenu(contentLayer);
            break;
        case kCoinsTag: {
            // The base layer opens the coin store on this screen's dialog host when its event arrives.
            const std::string event = events::kShowStoreDialog;
            game->sendCustomEvent(event);
            break;
        }
        case kRateTag:
            PCRateApp();
            game->playSound(kClickSound);
            break;
        case kFacebookTag:
            share("Facebook", PICTURO_FACEBOOK_SHARE_URL, true);
            break;
        case kTwitterTag:
            share("Twitter", PICTURO_TWITTER_SHARE_URL, false);
            break;
        case kMoreAppsTag: {
            game->playSound(kClickSound);
            const auto& factory = PlayLinks::get().moreAppsScene;
            if (!factory) {
                ENG_LOGW(kTag, "no more-apps screen is installed");
                break;
            }
            eng::Director::getInstance()->pushScene(factory());
            break;
        }
        default:
            break;
    }
}

void GameCompletedScene::onNewCustomEvent(std::string name) {
    // Other event names are ignored. A balance change whose event could not reach this screen
    // during the transition is picked up in onEnterTransitionDidFinish().
    if (name == events::kCoinsUpdated) showBalanceAfterChange();
}

void GameCompletedScene::onBackButtonPressed() {
    // An open side menu takes the back press: it is hidden and the screen stays. Without one, the
    // press does the same as the bar's back button.
    if (eng::Node* menu = contentLayer->getChildByTag(PlayLinks::kSideMenuTag)) {
        PlayLinks::get().hideSideMenu(menu);
        return;
    }
    game->playSound(kClickSound);
    goHome();
}
