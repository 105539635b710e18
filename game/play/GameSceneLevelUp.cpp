// The level-up screen over the puzzle screen and its bonus roll: a selector bouncing over four coin
// cells, the award flying into the balance, one roll again after a video, and continue.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/ParticleDescription.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/ImageButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/framework/Art.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"
#include "game/play/GameScene.h"

namespace {

const char* const kTag = "GameScene";

// One step of a pop: scale to `scale` in `time` seconds.
struct ScaleStep {
    // Each scale is absolute, not relative to the step before, so the last step of a list decides
    // the size the node keeps.
    float time, scale;
};

// Every number of the level-up screen and the roll. The layer is as high as the screen below the top bar
// (H); its y values are fractions of H, the roll's positions are in the rectangle's own coordinates.
struct LevelUpLayout {
    int zOrder;

    // The level-up screen.
    float titleY, titleSize;
    eng::Color3B titleColour;
    // The length of each ScaleStep array must match its list in kLevelUp: a longer array is filled
    // up with {0, 0} steps, which would end the pop by snapping the node to scale 0.
    ScaleStep titlePop[2];
    float barY, barDelay;
    float levelNumberX, levelNumberY;  // fractions of the bar's size
    float levelNumberSize, levelNumberDelay;
    float getRewardsY, getRewardsDelay;
    ScaleStep popIn[6];

    // The roll.
    float rollTitleY, rectY;
    // cellSize only sets the box in which glow, coin and value are placed; the spacing of the
    // cells comes from the rectangle's width.
    float cellSize, cellY, cellStagger, cellGrowTime;
    float glowTurnTime, glowTurnDegrees;
    float cellValueY, cellValueSize;
    float selectorY;
    // Tied to rollPrizeFor(): firstSteps must stop the selector on the fourth cell, as 33 does
    // because 33 mod 6 is 3, and lastSteps on the first, three steps further on.
    int cellValue, firstSteps, lastSteps;
    float leadInDelay, leadInMoveTime;
    float stepPause, stepMoveTime;
    // One less than the number of cells, so a sweep ends on an outer cell and the next one turns
    // back. The prize formula depends on this too.
    int stepsPerSweep;
    eng::Color3B stepColours[4];
    float easeRate;

    // The award.
    float coinStartDy, coinStagger, coinFlightTime, coinEndScale;
    // Offset from the coin label's position to the point where the coins land, added in world
    // space.
    float coinTargetDx, coinTargetDy;
    int coinZOrder, confettiZOrder;
    float confettiScale;
    float offerY;  // fraction of H: the watch button
    // The seven steps take 1.158 s; with the delay before and the rest after them one pulse lasts
    // about 2.2 s.
    ScaleStep watchPulse[7];
    float watchPulseDelay, watchPulseRest;
    float rollAgainDy, rollAgainSize, rollAgainDelay, rollAgainGrowTime;
    float rollAgainOutline;
    eng::Color4B rollAgainOutlineColour;
    float sparkleScale;
    float continueDy, continueDelay, continueGrowTime;
    // Stored under "reward-video-tag" before the video is requested, as HintDialog does with the
    // tags of its own videos.
    int rewardVideoTag;
};

// Designated initialisers have to follow the order of declaration, and a member left out still
// compiles and is zero, so a new field needs its value here as well.
constexpr LevelUpLayout kLevelUp = {
    .zOrder = 100,

    .titleY = 0.85f,
    .titleSize = 80,
    // The purple of the level bar: white would vanish into the light background.
    .titleColour = {91, 46, 158},
    .titlePop = {{0.25f, 1.1f}, {0.05f, 1.0f}},
    .barY = 0.65f,
    .barDelay = 0.03f,
    .levelNumberX = 0.2f,
    .levelNumberY = 0.5f,
    .levelNumberSize = 44,
    .levelNumberDelay = 0.4f,
    .getRewardsY = 0.45f,
    .getRewardsDelay = 0.133f,
    .popIn = {{0.26f, 1.45f}, {0.2f, 1.0f}, {0.166f, 1.3f}, {0.133f, 1.0f}, {0.1f, 1.15f}, {0.066f, 1.0f}},

    .rollTitleY = 0.9f,
    .rectY = 0.7f,
    .cellSize = 200,
    .cellY = 150,
    .cellStagger = 0.033f,
    .cellGrowTime = 0.266f,
    .glowTurnTime = 6,
    .glowTurnDegrees = 180,
    .cellValueY = 30,
    .cellValueSize = 45,
    .selectorY = 136,
    .cellValue = 5,
    .firstSteps = 33,
    .lastSteps = 36,
    .leadInDelay = 1.2f,
    .leadInMoveTime = 0.1f,
    .stepPause = 0.07f,
    .stepMoveTime = 0.02f,
    .stepsPerSweep = 3,
    .stepColours = {{55, 104, 230}, {255, 238, 53}, {255, 45, 45}, {51, 223, 59}},
    .easeRate = 0.6f,

    .coinStartDy = 15,
    .coinStagger = 0.05f,
    .coinFlightTime = 0.4f,
    .coinEndScale = 1.0f,
    .coinTargetDx = -95,
    .coinTargetDy = -2,
    .coinZOrder = 300,
    .confettiZOrder = 200,
    .confettiScale = 0.6f,
    .offerY = 0.38f,
    .watchPulse = {{0.26f, 0.7f},
                   {0.233f, 1.3f},
                   {0.2f, 0.8f},
                   {0.166f, 1.2f},
                   {0.133f, 0.9f},
                   {0.1f, 1.1f},
                   {0.066f, 1.0f}},
    .watchPulseDelay = 0.3f,
    .watchPulseRest = 0.75f,
    .rollAgainDy = 120,
    .rollAgainSize = 64,
    .rollAgainDelay = 0.1f,
    .rollAgainGrowTime = 0.333f,
    .rollAgainOutline = 4,
    .rollAgainOutlineColour = {91, 46, 158, 255},  // the title's purple
    .sparkleScale = 0.75f,
    .continueDy = -120,
    .continueDelay = 0.3f,
    .continueGrowTime = 0.333f,
    .rewardVideoTag = 5,
};

constexpr const char* kRollAgainPlacement = "ROLL_AGAIN";
constexpr const char* kSpinSound = "sounds/slot-spinning-wheel.mp3";
constexpr const char* kAwardSound = "sounds/award_sound.mp3";
constexpr const char* kLevelUpConfetti = "particles/Level Up Confetti.plist";
constexpr const char* kSlotConfetti = "particles/Slot Select Confetti.plist";
constexpr const char* kWatchSparkle = "particles/Watch Ad Sparkle.plist";

constexpr const char* kRollRect = "roll_rect.png";

}  // namespace

void GameScene::prepareRollPicture() {
    eng::TextureCache* textures = eng::TextureCache::getInstance();
    if (!textures->getTextureForKey(kRollRect)) textures->addImageAsync(kRollRect, {});
}

void GameScene::prepareLevelUp() {
    std::vector<std::string> pictures;
    for (const char* file : {kLevelUpConfetti, kSlotConfetti, kWatchSparkle}) {
        eng::ParticleDescription d;
        if (eng::ParticleDescription::load(file, d) && !d.textureFileName.empty())
            pictures.push_back(d.textureFileName);
    }
    eng::TextureCache::getInstance()->addImagesAsync(pictures, {});
    const float csf = eng::Director::getInstance()->getContentScaleFactor();
    for (float size :
         {kLevelUp.titleSize, kLevelUp.levelNumberSize, kLevelUp.cellValueSize, kLevelUp.rollAgainSize})
        eng::FontCache::getInstance()->getFont(ZLabel::fontFileFor(true),
                                               eng::Label::pixelSizeFor(size, csf));
}

namespace {

// Chains the steps into one action with an optional wait at either end; a delay of 0 adds no
// action. For example, popIn after barDelay takes 0.03 + 0.925 = 0.955 s.
eng::Sequence* scaleSteps(const ScaleStep* steps, std::size_t n, float delayBefore, float delayAfter) {
    std::vector<eng::FiniteTimeAction*> actions;
    if (delayBefore > 0) actions.push_back(eng::DelayTime::create(delayBefore));
    for (std::size_t i = 0; i < n; ++i)
        actions.push_back(eng::ScaleTo::create(steps[i].time, steps[i].scale));
    if (delayAfter > 0) actions.push_back(eng::DelayTime::create(delayAfter));
    return eng::Sequence::create(actions);
}

// Takes the count from the array's type, so it cannot disagree with the list. The inner call has
// four arguments, which only the pointer overload accepts, so this does not call itself.
template <std::size_t N>
eng::Sequence* scaleSteps(const ScaleStep (&steps)[N], float delayBefore = 0, float delayAfter = 0) {
    return scaleSteps(steps, N, delayBefore, delayAfter);
}

// A widget button at scale 0 that grows in; named for tests and automation.
eng::ImageButton* button(const char* frame, const char* name, eng::Vec2 position,
                         eng::ImageButton::ClickCallback onClick) {
    eng::ImageButton* b = eng::ImageButton::create(frame);
    // Callers test for null and carry on without the button.
    if (!b) return nullptr;
    b->setName(name);
    b->setPosition(position);
    // Nothing is seen of the button until the caller runs an action that scales it up.
    b->setScale(0);
    b->setTouchEnabled(true);
    b->addClickEventListener(std::move(onClick));
    return b;
}

// Ends at scale 1 whatever the node had before; the node must be set to scale 0 first, or there is
// nothing to grow.
eng::Sequence* growIn(float delay, float time) {
    return eng::Sequence::create({eng::DelayTime::create(delay), eng::ScaleTo::create(time, 1.0f)});
}

}  // namespace

int GameScene::rollPrizeFor(int steps) {
    // The selector bounces first → fourth → first …: after n steps it stands on cell (n mod 6) of
    // 0 1 2 3 2 1, and n runs from 33 (the fourth cell) to 36 (the first).
    const int offset = steps - kLevelUp.firstSteps;
    // 33 steps give 20, 34 give 15, 35 give 10 and 36 give 5. The 20 is the fourth cell's 4 *
    // cellValue, so it has to change together with cellValue.
    return offset < 3 ? 20 - kLevelUp.cellValue * offset : kLevelUp.cellValue;
}

// Adds up the durations that roll() puts into the selector's sequence. The two must stay in step,
// or award() would come before the selector stops or well after it. 33 steps take 1.2 + 0.1 + 33 *
// 0.09 = 4.27 s, 36 steps 4.54 s.
float GameScene::rollDuration(int steps) {
    const LevelUpLayout& L = kLevelUp;
    return L.leadInDelay + L.leadInMoveTime + static_cast<float>(steps) * (L.stepPause + L.stepMoveTime);
}

// Replaces any earlier level-up layer and hides the board, which stays hidden until
// leaveLevelUpScreen(). The only button built here leads to roll(); the continue button comes with
// the award.
void GameScene::showLevelUpScreen() {
    const LevelUpLayout& L = kLevelUp;
    PCHapticFeedback(3);
    board->setVisible(false);
    // roll() leaves this flag alone, so it lasts for the whole level-up screen and limits it to
    // one extra roll.
    rollAgainUsed = false;
    rollAwarded = false;
    // The selector lives in the old layer's tree and is not owned here, so the pointer must not
    // outlast that layer.
    rollSelector = nullptr;
    if (levelUpLayer) {
        levelUpLayer->removeFromParentAndCleanup(true);
        levelUpLayer = nullptr;
    }

    const float H = visibleHeight - topBarHeight;
    auto* layer = eng::Layer::create();
    layer->setContentSize({800, H});
    // With a centred anchor that counts, position (400, H / 2) puts the layer's lower left corner
    // on rootLayer's origin, so x runs from 0 to 800 and y from 0 to H inside it.
    layer->setIgnoreAnchorPointForPosition(false);
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setPosition(400, H / 2);
    rootLayer->addChild(layer, L.zOrder);
    levelUpLayer = layer;

    if (eng::ParticleSystem* confetti = eng::ParticleSystem::create(kLevelUpConfetti)) {
        confetti->setPosition(400, H);
        layer->addChild(confetti);
    }

    ZLabel* title = ZLabel::create("Level Up!", L.titleSize, true);
    title->setColor(L.titleColour);
    title->setPosition(400, L.titleY * H);
    title->setScale(0);
    title->runAction(scaleSteps(L.titlePop));
    layer->addChild(title);

    eng::Sprite* bar = frameSprite("lvl_up_bar.png");
    bar->setPosition(400, L.barY * H);
    bar->setScale(0);
    bar->runAction(scaleSteps(L.popIn, L.barDelay));
    layer->addChild(bar);
    // The index has moved on already: the puzzle with index 10 brings level 1.
    ZLabel* number = ZLabel::create(std::to_string(game->getIndex() / 10), L.levelNumberSize, true);
    number->setColor(eng::Color3B::WHITE);
    const eng::Size barSize = bar->getContentSize();
    number->setPosition(L.levelNumberX * barSize.width, L.levelNumberY * barSize.height);
    // As a child of the bar the number would pop along with it. It stays hidden until 0.4 s, when
    // the bar is past its largest size, reached at 0.03 + 0.26 = 0.29 s.
    number->setVisible(false);
    number->runAction(
        eng::Sequence::create({eng::DelayTime::create(L.levelNumberDelay), eng::Show::create()}));
    bar->addChild(number);

    if (eng::ImageButton* get = button("get_rewards_btn.png", kGetRewardsName, {400, L.getRewardsY * H},
                                       [this](eng::ImageButton*) { roll(); })) {
        get->runAction(scaleSteps(L.popIn, L.getRewardsDelay));
        layer->addChild(get);
    }
}

void GameScene::roll() {
    const LevelUpLayout& L = kLevelUp;
    if (!levelUpLayer) {
        ENG_LOGW(kTag, "a bonus roll without the level-up screen; ignored");
        return;
    }
    eng::RefPtr<eng::Node> layer = levelUpLayer;  // alive through a roll started by its own button
    rollPrize = 0;
    rollAwarded = false;
    // The award of an earlier roll must not land on this one.
    layer->stopAllActions();
    layer->removeAllChildrenWithCleanup(true);
    rollSelector = nullptr;
    PCHapticFeedback(1);

    const float H = layer->getContentSize().height;
    eng::Sprite* title = frameSprite("roll_title.png");
    title->setPosition(400, L.rollTitleY * H);
    layer->addChild(title);

    // A picture file of its own, not a sheet frame.
    eng::Texture* rectTexture = eng::TextureCache::getInstance()->addImage(kRollRect);
    eng::Sprite* rect = rectTexture ? eng::Sprite::createWithTexture(rectTexture) : nullptr;
    if (!rect) rect = eng::Sprite::create();
    rect->setPosition(400, L.rectY * H);
    layer->addChild(rect);
    const float c = rect->getContentSize().width / 4;

    for (int i = 0; i < 4; ++i) {
        auto* cell = eng::Layer::create();
        cell->setContentSize({L.cellSize, L.cellSize});
        cell->setIgnoreAnchorPointForPosition(false);
        cell->setAnchorPoint({0.5f, 0.5f});
        cell->setPosition(c / 2 + c * static_cast<float>(i), L.cellY);
        cell->setScale(0);
        cell->runAction(growIn(L.cellStagger * static_cast<float>(i), L.cellGrowTime));
        const float mid = L.cellSize / 2;
        eng::Sprite* glow = frameSprite("roll_glow.png");
        glow->setPosition(mid, mid);
        glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(L.glowTurnTime, L.glowTurnDegrees)));
        cell->addChild(glow);
        eng::Sprite* coin = frameSprite("roll_coin.png");
        coin->setPosition(mid, mid);
        cell->addChild(coin);
        ZLabel* value = ZLabel::create(std::to_string(L.cellValue * (i + 1)), L.cellValueSize, true);
        value->setPosition(mid, L.cellValueY);
        cell->addChild(value);
        rect->addChild(cell);
    }

    eng::Sprite* selector = frameSprite("roll_selected1.png");
    selector->setPosition(-c / 2, L.selectorY);
    eng::Sprite* inner = frameSprite("roll_selected2.png");
    const eng::Size selectorSize = selector->getContentSize();
    inner->setPosition(selectorSize.width / 2, selectorSize.height / 2);
    selector->addChild(inner);
    rect->addChild(selector);
    rollSelector = selector;

    const int n = eng::Random::shared().between(L.firstSteps, L.lastSteps);
    std::vector<eng::FiniteTimeAction*> steps = {
        eng::DelayTime::create(L.leadInDelay),
        eng::CallFunc::create([this] { game->playSound(kSpinSound); }),
        eng::MoveBy::create(L.leadInMoveTime, {c, 0}),
    };
    for (int k = 0; k < n; ++k) {
        // Three steps right, three steps left, …
        const float dx = (k / L.stepsPerSweep) % 2 == 0 ? c : -c;
        const eng::Color3B& colour = L.stepColours[k % 4];
        steps.push_back(eng::DelayTime::create(L.stepPause));
        steps.push_back(
            eng::Spawn::create({eng::MoveBy::create(L.stepMoveTime, {dx, 0}),
                                eng::TintTo::create(L.stepMoveTime, colour.r, colour.g, colour.b)}));
    }
    // Fast at first, slow towards the stop.
    selector->runAction(eng::EaseIn::create(eng::Sequence::create(steps), L.easeRate));

    // Saved as soon as it is drawn: the coins fly in once the selector stops.
    rollPrize = rollPrizeFor(n);
    game->awardCoins(rollPrize);
    game->commitStore();
    layer->runAction(eng::Sequence::create(
        {eng::DelayTime::create(rollDuration(n)), eng::CallFunc::create([this] { award(); })}));
}

void GameScene::award() {
    const LevelUpLayout& L = kLevelUp;
    if (!levelUpLayer || !rollSelector) return;
    eng::AudioEngine::get()->stopAll();  // ends the spinning wheel
    game->playSound(kAwardSound);

    const eng::Vec2 selectorWorld =
        rollSelector->getParent()->convertToWorldSpace(rollSelector->getPosition());
    const eng::Vec2 start = rootLayer->convertToNodeSpace(selectorWorld + eng::Vec2(0, L.coinStartDy));
    const eng::Vec2 labelWorld = coinLabel->getParent()->convertToWorldSpace(coinLabel->getPosition());
    const eng::Vec2 target =
        rootLayer->convertToNodeSpace(labelWorld + eng::Vec2(L.coinTargetDx, L.coinTargetDy));
    if (rollPrize > 0) {
        if (eng::ParticleSystem* confetti = eng::ParticleSystem::create(kSlotConfetti)) {
            confetti->setScale(L.confettiScale);
            confetti->setPosition(start);
            confetti->setAutoRemoveOnFinish(true);
            rootLayer->addChild(confetti, L.confettiZOrder);
        }
        PCHapticFeedback(3);
    }
    flyCoins({"roll_coin.png", L.coinZOrder, L.coinStagger, L.coinFlightTime, L.coinEndScale}, rollPrize,
             start, target);
    rollAwarded = true;

    const float d = L.offerY * levelUpLayer->getContentSize().height;
    if (!rollAgainUsed) {
        eng::ImageButton* watch = button("watch_ad_10.png", kRollAgainName, {400, d}, [](eng::ImageButton*) {
            eng::KeyValueStore::getInstance()->setIntegerForKey(keys::kRewardVideoTag.name,
                                                                kLevelUp.rewardVideoTag);
            PCShowRewardVideo(kRollAgainPlacement);
        });
        if (watch) {
            watch->runAction(
                eng::RepeatForever::create(scaleSteps(L.watchPulse, L.watchPulseDelay, L.watchPulseRest)));
            levelUpLayer->addChild(watch);
        }
        ZLabel* text = ZLabel::create("Roll Again?", L.rollAgainSize, true);
        text->setColor(eng::Color3B::WHITE);
        // White on the light background reads only with an outline.
        text->setOutline(L.rollAgainOutline, L.rollAgainOutlineColour);
        // It stands between the roll board and the watch button; where the board comes low (the
        // squarer screens) it moves down to the middle of the gap, so it touches neither.
        const float boardBottom = rollSelector->getParent()->getBoundingBox().getMinY();
        const float buttonTop = d + (watch ? watch->getContentSize().height / 2 : 0);
        text->setPosition(400, std::min(d + L.rollAgainDy, (boardBottom + buttonTop) / 2));
        text->setScale(0);
        text->runAction(growIn(L.rollAgainDelay, L.rollAgainGrowTime));
        levelUpLayer->addChild(text);
        if (eng::ParticleSystem* sparkle = eng::ParticleSystem::create(kWatchSparkle)) {
            sparkle->setScale(L.sparkleScale);
            sparkle->setPosition(400, d);
            levelUpLayer->addChild(sparkle);
        }
    }
    if (eng::ImageButton* cont = button("cont.png", kContinueName, {400, d + L.continueDy},
                                        [this](eng::ImageButton*) { leaveLevelUpScreen(); })) {
        cont->runAction(growIn(L.continueDelay, L.continueGrowTime));
        levelUpLayer->addChild(cont);
    }
}

void GameScene::leaveLevelUpScreen() {
    if (!levelUpLayer) return;
    rollPrize = 0;
    rollAwarded = false;
    rollSelector = nullptr;
    // The button that called this goes with the layer: keep the layer alive to the end of its handler.
    eng::RefPtr<eng::Node> layer = levelUpLayer;
    layer->removeFromParentAndCleanup(true);
    levelUpLayer = nullptr;
    // The roll's picture goes with the layer; the next level-up's puzzle asks for it again.
    eng::TextureCache::getInstance()->removeTextureForKey(kRollRect);
    board->setVisible(true);
    next();
}

void GameScene::onRollAgainEvent() {
    // The video is offered once, on the award; a late or repeated report must not roll a third time.
    if (!levelUpLayer || !rollAwarded || rollAgainUsed) {
        ENG_LOGW(kTag, "EVENT_ROLL_AGAIN without a roll-again offer on screen; ignored");
        return;
    }
    // Set before the roll, so the award that follows shows only the continue button.
    rollAgainUsed = true;
    roll();
}
