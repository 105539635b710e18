#include "game/play/GameScene.h"
#include "game/framework/Art.h"
#include "game/play/TopBar.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/platform/Random.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Transition.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/host/HostCalls.h"
#include "game/play/Key.h"
#include "game/play/PlayLinks.h"
#include "game/play/ShuffleGenerator.h"

namespace {

const char* const kTag = "GameScene";
using M = GameSceneMetrics;

constexpr const char* kClickSound = "sounds/Click.mp3";
constexpr const char* kExitPlacement = "PUZZLE_EXIT";
constexpr int kFullScreenKind = 1;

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
    restorePaidHints();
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
    if (endsInLevelUp(game->getIndex())) prepareRollPicture();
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
    } else if (eng::Node* menu = rootLayer->getChildByTag(PlayLinks::kSideMenuTag)) {
        PlayLinks::get().hideSideMenu(menu);
    } else {
        goToHomeScene();
    }
}
