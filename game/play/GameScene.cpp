#include "game/play/GameScene.h"
#include "game/framework/Art.h"
#include "game/play/TopBar.h"

#include <algorithm>
#include <cctype>

#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCalls.h"
#include "game/core/ZGame.h"
#include "game/framework/ZDialog.h"
#include "game/framework/ZLabel.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "game/play/ShuffleGenerator.h"

namespace {

const char* const kTag = "GameScene";
using M = GameSceneMetrics;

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
constexpr const char* kLetterAddSound = "sounds/Letter_Add.mp3";
constexpr const char* kLetterRemoveSound = "sounds/Letter_Remove.mp3";
constexpr const char* kIncorrectSound = "sounds/Incorrect.mp3";
constexpr const char* kSolvedSound = "sounds/SolveWithHint.mp3";  // solved without a hint
constexpr const char* kSolvedHintedSound = "sounds/Correct.mp3";  // solved after a hint
constexpr const char* kCoinSound = "sounds/Coin_Plus.mp3";

constexpr const char* kVideoPlacement = "10_MORE_COINS";
constexpr const char* kCompletePlacement = "PUZZLE_COMPLETE";
constexpr const char* kExitPlacement = "PUZZLE_EXIT";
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

int GameScene::s_NoOfSolvedInARowWithoutHints = 0;

eng::Scene* GameScene::createScene() {
    auto* scene = eng::Scene::create();
    auto* layer = new GameScene();
    if (layer->init()) {
        layer->autorelease();
        layer->setName("z_layer");
        scene->addChild(layer);
    } else {
        ENG_LOGE(kTag, "the puzzle screen could not be built");
        delete layer;
    }
    return scene;
}

GameScene::GameScene()
    : layout(GameSceneLayout::forScreenType(screenType)), loadToken(std::make_shared<uint64_t>(0)) {
    topBarHeight = layout.topBarHeight;
    boardCentreY = layout.boardCentreY;
    boardHeight = layout.boardHeight;
    previewScale = layout.previewScale;
    previewY = layout.previewY;
}

GameScene::~GameScene() = default;

bool GameScene::init() {
    if (!ZLayer::init()) return false;
    const float H = visibleHeight;
    const float P = boardHeight;
    const float csf = eng::Director::getInstance()->getContentScaleFactor();

    upperRowY = layout.upperRowY * P;
    singleRowY = layout.singleRowY * P;
    lowerRowY = layout.lowerRowY * P;

    rootLayer = eng::Layer::create();
    rootLayer->setContentSize({M::kRootWidth, H});
    addChild(rootLayer);

    addBackdropAndTopBar(rootLayer, H, topBarHeight * layerScale);

    float barY = H - topBarHeight * layerScale / 2;
    if (screenType == 0) barY -= M::kBarButtonDropType0;
    // Buttons carry a name that says what they are, for tests and tools (docs/automation.md).
    auto barButton = [&](const char* frame, float x, int tag, const char* name) {
        eng::Sprite* b = frameSprite(frame);
        b->setPosition(x, barY);
        b->setScale(layerScale);
        b->setTag(tag);
        b->setName(name);
        rootLayer->addChild(b);
        clickables.push_back(b);
        return b;
    };
    barButton("back.png", M::kBackX, kBackTag, "back");
    eng::Sprite* coinsBar = barButton("coins-bar.png", M::kCoinsBarX, kCoinsTag, "coins");
    coinLabel = ZLabel::create("", M::kCoinLabelSize * layerScale, true);
    coinLabel->setColor(eng::Color3B::BLACK);
    coinLabel->setPosition(M::kCoinLabelX, coinsBar->getPositionY());
    rootLayer->addChild(coinLabel);
    barButton("menu.png", M::kMenuX, kMenuTag, "menu");

    board = eng::Layer::create();
    board->setContentSize({800, P});
    board->setIgnoreAnchorPointForPosition(false);
    board->setAnchorPoint({0.5f, 0.5f});
    board->setPosition(400, boardCentreY);
    board->setScale(layerScale);
    rootLayer->addChild(board);

    // Top-left, top-right, bottom-left, bottom-right; the border goes on after the holder so it frames
    // the picture from above.
    for (float rowY : layout.pictureRowY) {
        for (float x : layout.pictureColumnX) {
            eng::Sprite* border = textureSprite("img-border.png");
            border->setPosition(x, rowY * P);
            border->setScale(layout.borderScale);
            eng::Sprite* holder = textureSprite("img-mask.png");
            holder->setScale(layout.holderScale * csf);
            holder->setPosition(border->getPosition());
            holder->setTag(kPictureTag);
            board->addChild(holder);
            board->addChild(border);
            pictures.push_back(holder);
        }
    }

    const char* hintFrames[3] = {"btn_expose.png", "btn_remove.png", "btn_solve.png"};
    const int hintTags[3] = {kExposeTag, kRemoveTag, kSolveTag};
    const char* hintNames[3] = {"hint_expose", "hint_remove", "hint_solve"};
    eng::Sprite** hintFields[3] = {&exposeButton, &removeButton, &solveButton};
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* b = frameSprite(hintFrames[i]);
        b->setPosition(M::kHintButtonX[i], layout.hintRowY * P);
        b->setTag(hintTags[i]);
        b->setName(hintNames[i]);
        board->addChild(b);
        *hintFields[i] = b;
        hintButtons.push_back(b);
    }

    for (float rowY : layout.keyRowY) {
        for (int i = 0; i < M::kKeysPerRow; ++i) {
            Key* key = Key::createKey({M::kKeyX0 + M::kKeyPitch * static_cast<float>(i), rowY * P});
            if (!key) continue;
            key->setTag(kKeyTag);
            board->addChild(key);
            keys.push_back(key);
        }
    }
    return true;
}

void GameScene::onEnter() {
    ZLayer::onEnter();
    PCShowBannerAd();
    // A return to the screen (the more-apps screen popping) finds its puzzle still in play.
    if (!questionReady) populateQuestion();

    extraTouchListener = eng::EventListenerTouchOneByOne::create();
    extraTouchListener->setSwallowTouches(true);
    extraTouchListener->onTouchBegan = [this](eng::Touch* t, eng::Event*) { return onExtraTouchBegan(t); };
    extraTouchListener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { onExtraTouchEnded(t); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        extraTouchListener, M::kTouchPriority, this);
    addKeyboardListener();

    scheduleOnce(
        [this](float) {
            const auto& factory = PlayLinks::get().homeScene;
            if (!factory) {
                ENG_LOGW(kTag, "no home screen is installed; back stays on the puzzle screen");
                return;
            }
            // A second preparation (after a return to the screen) releases the first.
            preparedHomeScene = factory();
        },
        M::kPrepareHomeDelay, "init-game");

    coinLabel->setString(std::to_string(game->getCoins()));
}

void GameScene::onExit() {
    // Covered (a pushed screen, the terms over a consent prompt) or left: a screen below may never run
    // again, so the puzzle on the board is settled now, not by timers that wait for a return.
    settle();
    ZLayer::onExit();
    if (extraTouchListener) {
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(extraTouchListener);
        extraTouchListener.reset();
    }
    PCHideBannerAd();
}

void GameScene::cleanup() {
    // Torn down for good: its actions stop, so whatever it still owes is settled first (a screen
    // released while covered was settled when it was covered; this finds nothing more to do).
    settle();
    ZLayer::cleanup();
}

void GameScene::settle() {
    // A puzzle solved within the overlay's first 0.1 s still advances, once.
    settling = true;
    prepareContinue();
    settling = false;
    // The sounds this screen started end with it: the roll's spinning wheel would play on over home.
    if (rollSelector && !rollAwarded) eng::AudioEngine::get()->stopAll();
    // Coins in the air (the overlay's after continue, or a roll's award) are credited now and their
    // sprites go, so a return to the screen cannot credit them again; the award of an overlay still
    // open is credited now too, and continue later flies nothing more.
    int owed = coinsInFlight + (completionOverlay ? pendingCoins : 0);
    if (completionOverlay) pendingCoins = 0;
    coinsInFlight = 0;
    if (rootLayer) {
        std::vector<eng::RefPtr<eng::Node>> flying;
        for (eng::Node* child : rootLayer->getChildren()) {
            if (child->getName() == kFlyingCoinName) flying.emplace_back(child);
        }
        for (const auto& coin : flying) coin->removeFromParentAndCleanup(true);
    }
    if (owed > 0) {
        ENG_LOGI(kTag, "leaving with %d earned coins not yet in the balance: credited at once", owed);
        game->addCoins(owed, false);
    }
}

// ---------------------------------------------------------------------------------------------------
// Question set-up

void GameScene::populateQuestion() {
    if (game->isGameOvered()) {
        const auto& factory = PlayLinks::get().gameCompletedScene;
        if (!factory) {
            ENG_LOGW(kTag, "every puzzle is solved, but no game-completed screen is installed");
            return;
        }
        eng::Director::getInstance()->replaceScene(
            eng::TransitionSlideIn::create(M::kHomeTransitionTime, factory(), true));
        return;
    }
    hintUsed = false;

    answer = game->getWord(-1);
    for (char& c : answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t space = answer.find(' ');
    if (space != std::string::npos) {
        const std::string first = answer.substr(0, space);
        const std::string second = answer.substr(space + 1);
        populateAnswerCanvas(upperRowY, first);
        populateAnswerCanvas(lowerRowY, second);
        answer = first + second;
    } else {
        populateAnswerCanvas(singleRowY, answer);
    }
    // The rows keep a gap for every "^"; the word to spell does not.
    answer.erase(std::remove(answer.begin(), answer.end(), '^'), answer.end());

    Key::setNoOfLetters(static_cast<int>(answer.size()));
    populateKeys();
    requestPictures();
    questionReady = true;
}

void GameScene::populateAnswerCanvas(float y, const std::string& text) {
    const float n = static_cast<float>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^') continue;
        eng::Sprite* slot = frameSprite("key-grayed.png");
        slot->setPosition(M::kRowX0 - M::kRowHalfPitch * n + M::kKeyPitch * static_cast<float>(i), y);
        slot->setName("");
        board->addChild(slot);
        slots.push_back(slot);
    }
}

void GameScene::populateKeys() {
    std::vector<std::string> letters;
    for (char c : answer) letters.emplace_back(1, c);
    while (letters.size() < static_cast<std::size_t>(M::kKeyCount)) {
        letters.push_back(ZGame::RANDOM_LETTERS[eng::Random::shared().between(0, 25)]);
    }
    ShuffleGenerator& shuffle = ShuffleGenerator::shared();
    const std::size_t n = letters.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t j = shuffle.below(static_cast<uint32_t>(n - i));
        if (j != 0) std::swap(letters[i], letters[i + j]);
    }
    // An answer longer than the keys keeps only the first 20 shuffled letters.
    for (std::size_t j = 0; j < keys.size() && j < n; ++j) keys[j]->setLetter(letters[j]);
}

void GameScene::requestPictures() {
    const std::string folder = game->getImage(-1);
    nextPictureIndex = 0;
    // One token per screen, alive as long as the screen: a load holding an older value belongs to a
    // puzzle already solved; one whose token is gone belongs to a screen already destroyed.
    const uint64_t generation = ++*loadToken;
    const std::weak_ptr<uint64_t> token = loadToken;
    for (int i = 1; i <= 4; ++i) {
        const std::string path = "images/" + folder + "/" + std::to_string(i) + ".webp";
        picturePaths.push_back(path);
        eng::TextureCache::getInstance()->addImageAsync(
            path, [this, token, generation, path](eng::Texture* t) {
                const std::shared_ptr<uint64_t> live = token.lock();
                if (!live) return;  // the screen is gone: touch nothing
                if (*live != generation) {
                    // A load of a puzzle already solved: its texture must not stay behind in the cache.
                    if (std::find(picturePaths.begin(), picturePaths.end(), path) == picturePaths.end()) {
                        eng::TextureCache::getInstance()->removeTextureForKey(path);
                    }
                    return;
                }
                imageLoadingCallBack(t);
            });
    }
}

void GameScene::cancelPictureLoads() {
    // Loads still on their way now belong to a finished puzzle.
    ++*loadToken;
}

void GameScene::imageLoadingCallBack(eng::Texture* texture) {
    if (nextPictureIndex < 0 || nextPictureIndex >= static_cast<int>(pictures.size())) {
        ENG_LOGW(kTag, "a picture arrived with no holder left; ignored");
        return;
    }
    eng::Sprite* holder = pictures[static_cast<std::size_t>(nextPictureIndex++)];
    // A missing picture leaves its holder as it is; the next picture still goes to the next holder.
    if (texture) holder->setTextureKeepingSize(texture);
}

void GameScene::showOrHideImagePreview(bool show, eng::Texture* texture) {
    if (show) {
        if (imagePreview || !texture) return;
        game->playSound(kClickSound);
        const float csf = eng::Director::getInstance()->getContentScaleFactor();
        eng::Sprite* preview = eng::Sprite::createWithTexture(texture);
        preview->setPosition(400, previewY);
        preview->setScale(previewScale * csf);
        eng::Sprite* border = textureSprite("img-border.png");
        const eng::Size size = preview->getContentSize();
        border->setPosition(size.width / 2, size.height / 2);
        border->setScale(previewScale / preview->getScale());
        preview->addChild(border);
        dialogHost->setOpacity(M::kPreviewDimOpacity);
        dialogHost->addChild(preview);
        imagePreview = preview;
    } else {
        if (!imagePreview) return;
        game->playSound(kClickSound);
        imagePreview->removeFromParent();
        imagePreview = nullptr;
        dialogHost->setOpacity(0);
    }
}

void GameScene::goToHomeScene() {
    if (!preparedHomeScene) return;
    // Settled as the player leaves, not when the slide ends 0.2 s later.
    settle();
    game->playSound(kClickSound);
    eng::Director::getInstance()->replaceScene(
        eng::TransitionSlideIn::create(M::kHomeTransitionTime, preparedHomeScene, false));
    preparedHomeScene.reset();
    if (!PCIsAdCapped(kFullScreenKind, kExitPlacement)) game->showFullScreenAd(kExitPlacement);
}

void GameScene::onBackButtonPressed() {
    if (imagePreview) {
        showOrHideImagePreview(false, nullptr);
    } else if (eng::Node* menu = rootLayer->getChildByTag(kSideMenuTag)) {
        PlayLinks::get().dismissSideMenu(menu);
    } else {
        goToHomeScene();
    }
}

// ---------------------------------------------------------------------------------------------------
// Touches, taps and events

bool GameScene::onExtraTouchBegan(eng::Touch* touch) {
    if (imagePreview || completionOverlay) return true;
    const eng::Vec2 p = board->convertToNodeSpace(touch->getLocation());
    for (const auto& key : keys) {
        if (key->isVisible() && key->getBoundingBox().containsPoint(p)) {
            pressedNode = key.get();
            return true;
        }
    }
    for (const auto& b : hintButtons) {
        if (b->getBoundingBox().containsPoint(p)) {
            pressedNode = b.get();
            return true;
        }
    }
    for (const auto& pic : pictures) {
        if (pic->getBoundingBox().containsPoint(p)) {
            pressedNode = pic.get();
            return true;
        }
    }
    pressedNode.reset();
    return false;
}

void GameScene::onExtraTouchEnded(eng::Touch* touch) {
    if (imagePreview) {
        showOrHideImagePreview(false, nullptr);
        return;
    }
    if (completionOverlay) {
        onOverlayTouchEnded(touch->getLocation());
        return;
    }
    if (pressedNode &&
        pressedNode->getBoundingBox().containsPoint(board->convertToNodeSpace(touch->getLocation()))) {
        eng::RefPtr<eng::Node> node = pressedNode;  // alive through the handler
        onClick(node);
    } else {
        pressedNode.reset();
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
        eng::KeyValueStore::getInstance()->setIntegerForKey("reward-video-tag",
                                                            OverlayLayout::kRewardVideoTag);
        PCShowRewardVideo(kVideoPlacement);
    }
}

void GameScene::openDialog(const char* what, const PlayLinks::DialogFactory& factory) {
    if (!factory) {
        ENG_LOGW(kTag, "no %s dialog is installed", what);
        return;
    }
    if (ZDialog* dialog = factory(dialogHost)) dialog->show();
}

void GameScene::onClick(eng::Node* node) {
    if (levelUpLayer) return;
    switch (node->getTag()) {
        case kBackTag:
            goToHomeScene();
            break;
        case kMenuTag:
            PlayLinks::get().showSideMenu(rootLayer);
            break;
        case kCoinsTag: {
            // The base layer owns the coin store's factory and opens it on this screen's dialog host when
            // its event arrives.
            const std::string event = ZLayer::eventNameFor(HostedDialog::Store);
            game->sendCustomEvent(event);
            break;
        }
        case kExposeTag:
            openDialog("expose-a-letter", PlayLinks::get().exposeDialog);
            break;
        case kRemoveTag:
            openDialog("remove-letters", PlayLinks::get().removeDialog);
            break;
        case kSolveTag:
            openDialog("quick-solve", PlayLinks::get().solveDialog);
            break;
        case kKeyTag:
            if (auto* key = dynamic_cast<Key*>(node)) letterEntry(key);
            break;
        case kPictureTag:
            if (auto* holder = dynamic_cast<eng::Sprite*>(node))
                showOrHideImagePreview(true, holder->getTexture());
            break;
        default:
            break;
    }
}

void GameScene::letterEntry(Key* key) {
    if (key->isMoved()) {
        key->resetPosition(true);
        game->playSound(kLetterRemoveSound);
        return;
    }
    for (const auto& slot : slots) {
        if (!slot->getName().empty()) continue;
        key->moveTo(slot);
        game->playSound(kLetterAddSound);
        PCHapticFeedback(1);
        return;
    }
}

void GameScene::onNewCustomEvent(std::string name) {
    if (name == Key::kCheckEvent) {
        checkAnswer();
    } else if (name == "EVENT_COINS_UPDATED") {
        coinLabel->setString(std::string(1, ' ').append(std::to_string(game->getCoins())));
    } else if (name == "EVENT_EXPOSE_COINS" || name == "EVENT_EXPOSE_VIDEO" || name == "EVENT_REMOVE_COINS" ||
               name == "EVENT_REMOVE_VIDEO" || name == "EVENT_SOLVE_COINS") {
        scheduleHintFor(name);
    } else if (name == "EVENT_10_COINS") {
        // The video is offered only on the completion overlay; a late or repeated report must not deal
        // the puzzle again.
        if (!completionOverlay) {
            ENG_LOGW(kTag, "EVENT_10_COINS without a completion overlay; ignored");
            return;
        }
        skipNextFullScreenAd = true;
        pendingCoins += OverlayLayout::kVideoBonus;
        next();
    } else if (name == "EVENT_ROLL_AGAIN") {
        onRollAgainEvent();
    }
}

void GameScene::checkAnswer() {
    // Once solved, the board waits for next(); a stray check must not complete it twice.
    if (completionOverlay || levelUpLayer || advancePending) return;
    std::string typed;
    for (const auto& slot : slots) typed += slot->getName();
    if (typed == answer) {
        showYouAreCorrect();
        return;
    }
    for (const auto& key : keys) {
        if (key->isMoved()) key->animateWrong();
    }
    game->playSound(kIncorrectSound);
    PCHapticFeedback(2);
}

// ---------------------------------------------------------------------------------------------------
// Completion and advance

void GameScene::showYouAreCorrect() {
    PCTrackEvent("Puzzle Complete", "");
    PCTrackEventKochava("Puzzle Completed");
    PCTrackFirebaseEvent("puzzle_complete");
    PCHapticFeedback(3);

    const int i = game->getIndex();
    advancePending = true;
    if (i >= 3 && i % 10 == 0) {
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

    cont->runAction(eng::Sequence::create(
        {eng::DelayTime::create(O::kAdvanceDelay), eng::CallFunc::create([this] { prepareContinue(); })}));
}

void GameScene::prepareContinue() {
    // Runs once per solved puzzle: from the overlay's timer, or from next() when continue came first.
    if (!advancePending) return;
    advancePending = false;

    const int i = game->getIndex();
    game->setIndex(i + 1);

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
    if (i + 1 == kRateAppIndex && isRunning() && !settling)
        openDialog("rate-app", PlayLinks::get().rateAppDialog);
}

void GameScene::launchFlyingCoins() {
    using C = CoinFlight;
    const eng::Vec2 start = rootLayer->convertToNodeSpace(
        overlayCoin->getParent()->convertToWorldSpace(overlayCoin->getPosition()));
    const eng::Vec2 labelWorld = coinLabel->getParent()->convertToWorldSpace(coinLabel->getPosition());
    const eng::Vec2 target =
        rootLayer->convertToNodeSpace(labelWorld + eng::Vec2(C::kTargetDx, C::kTargetDy));
    coinsInFlight += pendingCoins;
    for (int k = 0; k < pendingCoins; ++k) {
        eng::Sprite* coin = frameSprite("yac_coin.png");
        coin->setName(kFlyingCoinName);
        coin->setPosition(start);
        rootLayer->addChild(coin, C::kZOrder);
        coin->runAction(eng::Sequence::create({
            eng::DelayTime::create(C::kStagger * static_cast<float>(k)),
            eng::Spawn::create({eng::ScaleTo::create(C::kFlightTime, C::kEndScale),
                                eng::MoveTo::create(C::kFlightTime, target)}),
            eng::CallFunc::create([this] {
                --coinsInFlight;
                game->playSound(kCoinSound);
                game->addCoins(1, false);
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
