// The puzzle screen's completion: the overlay, its coins flying into the balance, the advance to the
// next puzzle, and settling a solved puzzle once when the screen is covered or left.
#include "game/bridge/Achievements.h"
#include "game/host/PersistedKeys.h"
#include "game/play/GameScene.h"

#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/platform/Log.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/framework/Art.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/play/Key.h"
#include "game/play/PaidHints.h"
#include "game/play/PlayLinks.h"

namespace {

const char* const kTag = "GameScene";

// Completion overlay: its size, positions in its own coordinates, and what it pays.
struct OverlayLayout {
    static constexpr float kWidth = 930, kHeight = 562;
    static constexpr float kYType0 = 50;
    static constexpr float kContinueY = 202, kVideoY = 312, kOfferY = 412;
    static constexpr float kCoinDx = -54, kCoinY = 470, kAwardDx = 44, kAwardY = 490;
    static constexpr float kOfferTextSize = 42, kAwardTextSize = 70;
    static constexpr int kAward = 3, kVideoBonus = 10;
    static constexpr float kAdvanceDelay = 0.1f;
    static constexpr uint8_t kUsedVideoOpacity = 170;
    static constexpr int kRewardVideoTag = 2;
    // The overlay stands on the light background: its texts are dark to be read.
    static constexpr eng::Color3B kTextColor{91, 91, 91};
};

// Flying coins from the overlay into the balance.
struct CoinFlight {
    static constexpr int kZOrder = 300;
    static constexpr float kStagger = 0.05f, kFlightTime = 0.4f, kEndScale = 0.6f;
    static constexpr float kTargetDx = -95, kTargetDy = -2;
};

constexpr const char* kClickSound = "sounds/Click.mp3";
constexpr const char* kSolvedSound = "sounds/SolveWithHint.mp3";  // solved without a hint
constexpr const char* kSolvedHintedSound = "sounds/Correct.mp3";  // solved after a hint
constexpr const char* kCoinSound = "sounds/Coin_Plus.mp3";

constexpr const char* kVideoPlacement = "10_MORE_COINS";
constexpr const char* kCompletePlacement = "PUZZLE_COMPLETE";
constexpr int kFullScreenKind = 1, kRewardedKind = 2;
constexpr int kFirstAdvertIndex = 5;
constexpr int kRateAppIndex = 16;

// Achievements for puzzles solved in a row without a hint, by the count before this one.
struct StreakAchievement {
    int solvedBefore;
    int achievement;
};
constexpr StreakAchievement kStreakAchievements[] = {{4, 0}, {9, 1}, {14, 2}};
constexpr int kTenPuzzlesAchievement = 12, kFiftyPuzzlesAchievement = 13;

}  // namespace

void GameScene::settle() {
    // A puzzle solved within the overlay's first 0.1 s still advances, once.
    settling = true;
    prepareContinue();
    settling = false;
    // The sounds this screen started end with it: the roll's spinning wheel would play on over home.
    if (rollSelector && !rollAwarded) eng::AudioEngine::get()->stopAll();
    // Coins saved but not yet in the balance shown (the overlay's, in the air or still on it, and a
    // roll's prize) land now and their sprites go, so a return to the screen cannot show them again;
    // an overlay still open then says nothing of coins, and continue later flies nothing more.
    const int owed = game->getCoinsOwed();
    pendingCoins = 0;
    coinsInFlight = 0;
    if (rollSelector && !rollAwarded) rollPrize = 0;
    if (completionOverlay) {
        for (eng::Node* paid : std::initializer_list<eng::Node*>{overlayCoin, overlayAward}) {
            if (paid) paid->setVisible(false);
        }
    }
    if (rootLayer) {
        std::vector<eng::RefPtr<eng::Node>> flying;
        for (eng::Node* child : rootLayer->getChildren()) {
            if (child->getName() == kFlyingCoinName) flying.emplace_back(child);
        }
        for (const auto& coin : flying) coin->removeFromParentAndCleanup(true);
    }
    if (owed > 0) {
        ENG_LOGI(kTag, "leaving with %d earned coins not yet in the balance shown: landed at once", owed);
        game->landCoins(owed);
    }
}

void GameScene::showYouAreCorrect() {
    PCTrackEvent("Puzzle Complete", "");
    PCTrackEventKochava("Puzzle Completed");
    PCTrackFirebaseEvent("puzzle_complete");
    PCHapticFeedback(3);

    const int i = game->getIndex();
    advancePending = true;
    if (endsInLevelUp(i)) {
        // The level-up road: the advance now, then the bonus roll pays instead of the overlay.
        prepareContinue();
        showLevelUpScreen();
        return;
    }

    pendingCoins = OverlayLayout::kAward;
    for (eng::Sprite* b : {exposeButton, removeButton, solveButton}) b->setVisible(false);
    for (const auto& key : keys) {
        if (!key->isMoved()) key->setVisible(false);
    }
    buildCompletionOverlay();
    game->playSound(hintUsed ? kSolvedHintedSound : kSolvedSound);
}

void GameScene::buildCompletionOverlay() {
    using O = OverlayLayout;
    const float w = O::kWidth;
    auto* overlay = eng::Layer::create();
    overlay->setContentSize({O::kWidth, O::kHeight});
    overlay->setScale(layerScale);
    overlay->setIgnoreAnchorPointForPosition(false);
    overlay->setAnchorPoint({0.5f, 0});
    overlay->setPosition(400, screenType == 0 ? O::kYType0 : 0);

    eng::Sprite* cont = frameSprite("yac_continue.png");
    cont->setPosition(w / 2, O::kContinueY);
    cont->setTag(kContinueTag);
    cont->setName("continue");
    overlay->addChild(cont);

    if (!PCIsAdCapped(kRewardedKind, kVideoPlacement)) {
        eng::Sprite* video = frameSprite("yac_video.png");
        video->setPosition(w / 2, O::kVideoY);
        video->setTag(kVideoTag);
        video->setName("watch_video");
        overlay->addChild(video);
        ZLabel* offer = ZLabel::create("Watch a video ad for 10 more coins?", O::kOfferTextSize, true);
        offer->setPosition(w / 2, O::kOfferY);
        offer->setColor(O::kTextColor);
        overlay->addChild(offer);
    }

    eng::Sprite* coin = frameSprite("yac_coin.png");
    coin->setPosition(w / 2 + O::kCoinDx, O::kCoinY);
    overlay->addChild(coin);
    ZLabel* award =
        ZLabel::create(std::string(1, '+').append(std::to_string(O::kAward)), O::kAwardTextSize, true);
    award->setPosition(w / 2 + O::kAwardDx, O::kAwardY);
    award->setColor(O::kTextColor);
    overlay->addChild(award);

    rootLayer->addChild(overlay);
    completionOverlay = overlay;
    overlayCoin = coin;
    overlayAward = award;

    cont->runAction(eng::Sequence::create(
        {eng::DelayTime::create(O::kAdvanceDelay), eng::CallFunc::create([this] { prepareContinue(); })}));
}

void GameScene::prepareContinue() {
    // Runs once per solved puzzle: from the overlay's timer, or from next() when continue came first.
    if (!advancePending) return;
    advancePending = false;

    // The advance and the overlay's award are saved together, at once: the overlay may still fly the
    // coins, but the store holds them already. The hints paid for on the puzzle go with it.
    const int i = game->getIndex();
    game->setIndex(i + 1);
    PaidHints::clear();
    game->awardCoins(pendingCoins);
    game->commitStore();

    cancelPictureLoads();
    for (const std::string& path : picturePaths) eng::TextureCache::getInstance()->removeTextureForKey(path);
    picturePaths.clear();

    for (const auto& slot : slots) slot->removeFromParent();
    Key::s_LocalZOrder = Key::kBaseZOrder;

    const int before = s_NoOfSolvedInARowWithoutHints++;
    for (const StreakAchievement& a : kStreakAchievements) {
        if (before == a.solvedBefore) PCCompleteAchievement(a.achievement);
    }
    if (i == 49) {
        PCCompleteAchievement(kFiftyPuzzlesAchievement);
    } else if (i == 9) {
        PCCompleteAchievement(kTenPuzzlesAchievement);
    }
    if ((i + 1) % 10 == 0) {
        const eng::ValueMap params = {{"Level", eng::Value((i + 1) / 10)}};
        PCTrackEvent("Level Up", game->valueMapToJSONString(params).c_str());
    }
    // Not on a screen that is being torn down (the advance made on leaving).
    if (i + 1 == kRateAppIndex && isRunning() && !settling) openDialog(PlayLinks::get().rateAppDialog);
}

void GameScene::launchFlyingCoins() {
    using C = CoinFlight;
    const eng::Vec2 start = rootLayer->convertToNodeSpace(
        overlayCoin->getParent()->convertToWorldSpace(overlayCoin->getPosition()));
    const eng::Vec2 labelWorld = coinLabel->getParent()->convertToWorldSpace(coinLabel->getPosition());
    const eng::Vec2 target =
        rootLayer->convertToNodeSpace(labelWorld + eng::Vec2(C::kTargetDx, C::kTargetDy));
    flyCoins({"yac_coin.png", C::kZOrder, C::kStagger, C::kFlightTime, C::kEndScale}, pendingCoins, start,
             target);
}

void GameScene::flyCoins(const CoinStream& stream, int count, eng::Vec2 start, eng::Vec2 target) {
    // Counted as in the air from now: a screen left before they land credits them (settle).
    coinsInFlight += count;
    for (int k = 0; k < count; ++k) {
        eng::Sprite* coin = frameSprite(stream.frame);
        coin->setName(kFlyingCoinName);
        coin->setPosition(start);
        rootLayer->addChild(coin, stream.zOrder);
        coin->runAction(eng::Sequence::create({
            eng::DelayTime::create(stream.stagger * static_cast<float>(k)),
            eng::Spawn::create({eng::ScaleTo::create(stream.flightTime, stream.endScale),
                                eng::MoveTo::create(stream.flightTime, target)}),
            eng::CallFunc::create([this] {
                --coinsInFlight;
                game->playSound(kCoinSound);
                game->landCoins(1);
                PCHapticFeedback(1);
            }),
            eng::RemoveSelf::create(),
        }));
    }
}

void GameScene::next() {
    // A continue within the first 0.1 s reaches here before the overlay's timer: advance now, once.
    prepareContinue();

    if (pendingCoins >= 1 && overlayCoin) {
        launchFlyingCoins();
        pendingCoins = 0;
        overlayCoin = nullptr;
    }
    if (completionOverlay) {
        completionOverlay->removeFromParentAndCleanup(true);
        completionOverlay = nullptr;
    }
    for (eng::Sprite* b : {exposeButton, removeButton, solveButton}) b->setVisible(true);
    for (const auto& key : keys) {
        if (key->isMoved()) {
            key->resetPosition(false);
        } else {
            key->setVisible(true);
        }
    }
    slots.clear();
    questionReady = false;
    populateQuestion();

    const int index = game->getIndex();
    if (skipNextFullScreenAd) {
        skipNextFullScreenAd = false;
        return;
    }
    if (index >= kFirstAdvertIndex && !PCIsAdCapped(kFullScreenKind, kCompletePlacement)) {
        game->showFullScreenAd(kCompletePlacement);
    }
}

void GameScene::onOverlayTouchEnded(eng::Vec2 world) {
    const eng::Vec2 p = completionOverlay->convertToNodeSpace(world);
    eng::Node* cont = completionOverlay->getChildByTag(kContinueTag);
    if (cont && cont->getBoundingBox().containsPoint(p) && cont->getOpacity() == 255) {
        game->playSound(kClickSound);
        next();
        return;
    }
    eng::Node* video = completionOverlay->getChildByTag(kVideoTag);
    if (video && video->getBoundingBox().containsPoint(p)) {
        game->playSound(kClickSound);
        video->setTag(kUsedVideoTag);
        video->setOpacity(OverlayLayout::kUsedVideoOpacity);
        eng::KeyValueStore::getInstance()->setIntegerForKey(keys::kRewardVideoTag.name,
                                                            OverlayLayout::kRewardVideoTag);
        PCShowRewardVideo(kVideoPlacement);
    }
}

void GameScene::onVideoBonusEvent() {
    // The video is offered only on the completion overlay; a late or repeated report must not deal the
    // puzzle again.
    if (!completionOverlay) {
        ENG_LOGW(kTag, "EVENT_10_COINS without a completion overlay; ignored");
        return;
    }
    skipNextFullScreenAd = true;
    // The advance first (a video watched within the overlay's first 0.1 s), then the bonus, saved at once.
    prepareContinue();
    game->awardCoins(OverlayLayout::kVideoBonus);
    game->commitStore();
    pendingCoins += OverlayLayout::kVideoBonus;
    next();
}
