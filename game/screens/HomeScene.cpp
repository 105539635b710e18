/*
 * Builds the home screen and leads the player on to the other screens. The constructor picks
 * measurements by screen type, init places the nodes with them, and each button's hit node goes
 * into homeButtons. onEnter registers a touch listener that looks taps up in that list and passes
 * them to onClick; onExit removes it. A short time after entry the puzzle scene is built into
 * preparedGameScene, which play hands over to the transition. Two static helpers have the renderer
 * scale the shared background ahead of drawing.
 */
#include "game/screens/HomeScene.h"
#include "game/core/GameEvents.h"
#include "game/framework/Art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/play/GameScene.h"
#include "game/play/PlayLinks.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/screens/MenuRows.h"
#include "game/screens/MoreAppsScene.h"

namespace {

const char* const kTag = "HomeScene";
constexpr const char* kBackgroundPicture = "background.webp";

// The content layer's height and how far the menu rows move left, by screen type. The height is either
// fixed or the visible height less a margin.
struct HomeLayout {
    // Counts only while fixedHeight is 0; a positive fixedHeight takes precedence.
    float heightBelowVisible = 0;
    float fixedHeight = 0;
    float rowShift = 0;

    // With a visible height of 1280, the first layout gives 1280 - 350 = 930, while a layout with
    // a fixed height gives 1230 whatever the screen.
    float contentHeight(float visibleHeight) const {
        return fixedHeight > 0 ? fixedHeight : visibleHeight - heightBelowVisible;
    }
};
// The index is the screen type, so the order of the entries matters.
constexpr std::array<HomeLayout, 5> kLayouts = {{
    {.heightBelowVisible = 350, .rowShift = 0},
    {.heightBelowVisible = 80, .rowShift = 0},
    {.heightBelowVisible = 50, .rowShift = 10},
    {.fixedHeight = 1230, .rowShift = 20},
    {.fixedHeight = 1230, .rowShift = 60},
}};

// Positions in the content layer; y values are fractions of its height, x values before the row shift.
struct Metrics {
    static constexpr float kBackgroundHeight = 1280;
    static constexpr float kContentTopDropType0 = 100;
    static constexpr float kLogoY = 0.77f, kLogoScale = 1.25f;
    static constexpr float kButtonsY = 0.57f, kPlayX = 280, kStoreX = 580;
    static constexpr float kDailyRewardsY = 0.47f, kRateY = 0.40f, kMoreAppsY = 0.33f, kSoundY = 0.26f;
    static constexpr float kIconX = 60, kTextX = 100, kHitX = 30, kHitWidth = 360;
    static constexpr float kBadgeX = 320, kBadgeDy = 10, kBadgeTextSize = 15;
};

// A type outside 0 to 4 gets entry 1, with a margin of 80 and no row shift, so the lookup never
// reads past the table.
const HomeLayout& layoutFor(int screenType) {
    if (screenType < 0 || screenType >= static_cast<int>(kLayouts.size())) return kLayouts[1];
    return kLayouts[static_cast<std::size_t>(screenType)];
}

constexpr int kHapticLevel = 1;

// Where the background lies: the screen's width, its whole height from the bottom.
void placeBackground(eng::Sprite* background, float visibleHeight) {
    // Anchored at the middle of its bottom edge, the sprite stretches upwards only: a visible
    // height of 1600 gives a vertical scale of 1600 / 1280 = 1.25. The horizontal scale is left
    // alone. init and prepareBackground both place their sprite here, so the prepared size matches
    // the drawn one.
    background->setAnchorPoint({0.5f, 0});
    background->setPosition(ZLayer::kContentWidth / 2, 0);
    background->setScaleY(visibleHeight / Metrics::kBackgroundHeight);
}

}  // namespace

eng::Scene* HomeScene::createScene() {
    auto* scene = eng::Scene::create();
    if (HomeScene* layer = create()) scene->addChild(layer);
    return scene;
}

HomeScene* HomeScene::create() {
    auto* layer = new (std::nothrow) HomeScene();
    if (!layer) return nullptr;
    // A layer that fails is deleted directly, as it has not been handed to the autorelease pool
    // yet. Calling autorelease before this check would release it twice.
    if (!layer->init()) {
        ENG_LOGE(kTag, "the home screen could not be built");
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The base class is constructed first, so its screenType and visibleHeight can be read here. init
// needs both results.
HomeScene::HomeScene() {
    const HomeLayout& layout = layoutFor(screenType);
    contentHeight = layout.contentHeight(visibleHeight);
    rowShift = layout.rowShift;
}

HomeScene::~HomeScene() = default;

// Static, so it can run before any home screen exists. It measures a temporary sprite that is
// never added to a scene.
bool HomeScene::prepareBackground() {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    // Looks the picture up without loading it; if it is not cached there is nothing to prepare and
    // the result is true.
    eng::Texture* texture = eng::TextureCache::getInstance()->getTextureForKey(kBackgroundPicture);
    if (!renderer || !texture) return true;
    // The rectangle the home screen's sprite covers (the screen stands at the origin, unscaled).
    eng::RefPtr<eng::Sprite> background(eng::Sprite::createWithTexture(texture));
    placeBackground(background.get(), eng::Director::getInstance()->getVisibleSize().height);
    return renderer->prepareScaled(texture, background->getBoundingBox());
}

// Walks the whole tree under the given screen and prepares every sprite that uses the background
// texture, so the screen need not say which node is its backdrop.
void HomeScene::prepareBackgroundOf(eng::Node* screen) {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    eng::Texture* texture = eng::TextureCache::getInstance()->getTextureForKey(kBackgroundPicture);
    if (!renderer || !texture || !screen) return;
    // Where the screen's backdrop lands once it has slid in: the screen at the origin, as it ends.
    const std::function<void(eng::Node*)> visit = [&](eng::Node* node) {
        auto* sprite = dynamic_cast<eng::Sprite*>(node);
        // The bounding box is in the parent's coordinates, so a sprite without a parent cannot be
        // converted and is skipped.
        if (sprite && sprite->getTexture() == texture && node->getParent()) {
            const eng::Rect box = node->getBoundingBox();
            const eng::Vec2 a = node->getParent()->convertToWorldSpace(box.origin);
            const eng::Vec2 b = node->getParent()->convertToWorldSpace(
                {box.origin.x + box.size.width, box.origin.y + box.size.height});
            // The two converted corners may come out swapped if a parent mirrors its content; the
            // minimum and the absolute difference still give a rectangle with a positive size.
            renderer->prepareScaled(texture, eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y),
                                                       std::abs(b.x - a.x), std::abs(b.y - a.y)));
        }
        for (eng::Node* child : node->getChildren()) visit(child);
    };
    visit(screen);
}

bool HomeScene::init() {
    if (!ZLayer::init()) return false;
    using M = Metrics;
    const float H = visibleHeight;
    const float h = contentHeight;
    const float k = rowShift;

    eng::Texture* backgroundTexture = eng::TextureCache::getInstance()->addImage(kBackgroundPicture);
    // If the picture cannot be loaded, an empty sprite takes its place and the rest of the screen
    // is still built.
    eng::Sprite* background =
        backgroundTexture ? eng::Sprite::createWithTexture(backgroundTexture) : eng::Sprite::create();
    placeBackground(background, H);
    addChild(background);

    content = eng::Layer::create();
    content->setContentSize({kContentWidth, h});
    // The position is to refer to the anchor set next, the middle of the top edge. The content
    // therefore hangs from the top of the screen, and scaling it keeps that edge in place.
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint({0.5f, 1});
    // Screen type 0 starts 100 units lower; the other types start at the top edge.
    content->setPosition(kContentWidth / 2, screenType == 0 ? H - M::kContentTopDropType0 : H);
    content->setScale(layerScale);
    addChild(content);

    eng::Sprite* logo = eng::Sprite::create("logo.png");
    logo->setPosition(kContentWidth / 2, M::kLogoY * h);
    logo->setScale(M::kLogoScale);
    content->addChild(logo);

    eng::Sprite* playButton = frameSprite("home-play-button.png");
    playButton->setPosition(M::kPlayX, M::kButtonsY * h);
    playButton->setTag(kPlayTag);
    playButton->setName("play");
    content->addChild(playButton);
    // Touches are matched against homeButtons, so a button that is drawn but not added here cannot
    // be tapped.
    homeButtons.add(playButton);

    eng::Sprite* storeButton = frameSprite("home-store-button.png");
    storeButton->setPosition(M::kStoreX, M::kButtonsY * h);
    storeButton->setTag(kStoreTag);
    storeButton->setName("store");
    content->addChild(storeButton);
    homeButtons.add(storeButton);

    // The shift moves icon, text and hit area left and also narrows the hit area: with a shift of
    // 20 the icon goes from 60 to 40, the hit area starts at 10 instead of 30 and is 340 wide
    // instead of 360.
    const MenuRows::Geometry row{
        .iconX = M::kIconX - k, .textX = M::kTextX - k, .hitX = M::kHitX - k, .hitWidth = M::kHitWidth - k};
    const float dailyY = M::kDailyRewardsY * h;
    homeButtons.add(MenuRows::add(content, row, "menu-daily-rewards.png", "Daily Rewards", dailyY,
                                  kDailyRewardsTag, "daily_rewards")
                        .hitArea);
    homeButtons.add(
        MenuRows::add(content, row, "menu-rate-app.png", "Rate The App", M::kRateY * h, kRateTag, "rate")
            .hitArea);
    homeButtons.add(MenuRows::add(content, row, "menu-moreapp.png", "More Apps", M::kMoreAppsY * h,
                                  kMoreAppsTag, "more_apps")
                        .hitArea);
    const bool soundOn = game->isSoundEnabled();
    const MenuRows::Row sound =
        MenuRows::add(content, row, MenuRows::soundIconFrame(soundOn), MenuRows::soundText(soundOn),
                      M::kSoundY * h, kSoundTag, "sound");
    // Kept because the setting can change after the row is built: onEnter refreshes both nodes,
    // and onClick passes them on with the tapped row's action.
    soundIcon = sound.icon;
    soundLabel = sound.label;
    homeButtons.add(sound.hitArea);

    badge = frameSprite("badge.png");
    badge->setPosition(M::kBadgeX - k, dailyY + M::kBadgeDy);
    // Starts hidden; the delayed step in onEnter or a reward status event decides whether it
    // shows.
    badge->setVisible(false);
    content->addChild(badge);
    ZLabel* number = ZLabel::create("1", M::kBadgeTextSize, false);
    const eng::Size badgeSize = badge->getContentSize();
    number->setPosition(badgeSize.width / 2, badgeSize.height / 2);
    // As a child of the badge, the number is shown and hidden together with it and is placed in
    // the badge's own coordinates.
    badge->addChild(number);
    return true;
}

void HomeScene::onEnter() {
    ZLayer::onEnter();
    // A home screen prepared a while ago (by the puzzle screen) shows the sound setting of now: the side
    // menu may have switched it since.
    MenuRows::showSoundSetting(game->isSoundEnabled(), soundIcon, soundLabel);

    // Created anew on each entry and dropped in onExit, so the screen takes touches only while it
    // is on stage. The callbacks capture this, which is a further reason to remove the listener on
    // exit.
    extraTouchListener = eng::EventListenerTouchOneByOne::create();
    extraTouchListener->setSwallowTouches(true);
    extraTouchListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onExtraTouchBegan(t); };
    extraTouchListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onExtraTouchEnded(t); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        extraTouchListener, kTouchPriority, this);

    PCHideBannerAd();
    // Building the puzzle scene is put off by kPrepareDelay, so that work does not fall on the
    // frame in which this screen enters. Until it has run, play finds no prepared scene.
    scheduleOnce(
        [this](float) {
            // A return from the more-apps screen prepares again; the first prepared screen is released.
            preparedGameScene = GameScene::createScene();
            showBadgeIfClaimable();
        },
        kPrepareDelay, "init-home");
}

void HomeScene::onExit() {
    ZLayer::onExit();
    if (extraTouchListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(extraTouchListener);
        extraTouchListener.reset();
    }
}

bool HomeScene::onExtraTouchBegan(eng::Touch* touch) {
    // Buttons live in the content layer, which is moved and scaled, so the touch is converted to
    // that layer's coordinates first.
    pressedNode = homeButtons.pick(content->convertToNodeSpace(touch->getLocation()));
    // With no button under the finger this is false, and the touch is left to other listeners.
    return pressedNode;
}

void HomeScene::onExtraTouchEnded(eng::Touch* touch) {
    // A tap counts only if the finger is lifted over the button it pressed; sliding off cancels
    // it.
    if (HitList::contains(pressedNode, content->convertToNodeSpace(touch->getLocation()))) {
        eng::RefPtr<eng::Node> node = pressedNode;  // alive through the handler
        onClick(node);
    } else {
        pressedNode.reset();
    }
}

// Leads to the game-completed screen once the game reports itself over, otherwise to the prepared
// puzzle scene. Both early returns leave before the click sound and the haptic call, so those
// accompany only a tap that starts a change of screen.
void HomeScene::play() {
    eng::Director* director = eng::Director::getInstance();
    if (game->isGameOvered()) {
        const auto& factory = PlayLinks::get().gameCompletedScene;
        // The factory comes from a link that may be unset; calling it empty would fail, so the tap
        // is logged and dropped.
        if (!factory) {
            ENG_LOGW(kTag, "every puzzle is solved, but no game-completed screen is installed");
            return;
        }
        director->replaceScene(eng::TransitionSlideIn::create(kTransitionTime, factory(), true));
    } else {
        // Tapped before the puzzle screen is prepared: nothing happens, not even a click.
        if (!preparedGameScene) return;
        // The puzzle screen draws the backdrop at its own height: resampled on this frame, beside
        // home's, so that the slide's frames only copy it. The slide starts on the next frame.
        eng::RefPtr<eng::Scene> scene = std::move(preparedGameScene);
        prepareBackgroundOf(scene.get());
        // The callback holds its own counted reference, which keeps the scene alive after play
        // returns and its local reference ends.
        scheduleOnce(
            [scene](float) {
                eng::Director::getInstance()->replaceScene(
                    eng::TransitionSlideIn::create(kTransitionTime, scene, true));
            },
            0, "slide-to-puzzle");
    }
    game->playSound(MenuRows::kClickSound);
    PCHapticFeedback(kHapticLevel);
}

void HomeScene::onClick(eng::Node* node) {
    using A = MenuRows::Action;
    // Pairs this screen's tags with the shared menu actions. A new row needs an entry here as well
    // as a node in init.
    static constexpr MenuRows::TaggedAction kRows[] = {
        {kStoreTag, A::Store}, {kMoreAppsTag, A::MoreApps},
        {kSoundTag, A::Sound}, {kDailyRewardsTag, A::DailyRewards},
        {kRateTag, A::Rate},
    };
    // Play is handled apart from the table because it depends on this screen's prepared scene.
    if (node->getTag() == kPlayTag) {
        play();
        return;
    }
    MenuRows::runTagged(node->getTag(), kRows, *game, soundIcon, soundLabel);
}

void HomeScene::onNewCustomEvent(std::string name) {
    // Sets the badge both ways, so it also disappears once the reward has been claimed. The
    // claimable state is asked for afresh, as the event carries only a name.
    if (name == events::kDailyRewardStatusChanged) badge->setVisible(DailyRewardsDialog::isRewardClaimable());
}

void HomeScene::showBadgeIfClaimable() {
    // Only ever turns the badge on; hiding it is left to the status event.
    if (DailyRewardsDialog::isRewardClaimable()) badge->setVisible(true);
}

// The back button plays the click and then ends the Director, with no confirmation step.
void HomeScene::onBackButtonPressed() {
    game->playSound(MenuRows::kClickSound);
    ENG_LOGI(kTag, "back on the home screen: the game ends");
    eng::Director::getInstance()->end();
}
