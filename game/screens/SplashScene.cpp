#include "game/screens/SplashScene.h"
#include "game/framework/Art.h"

#include <cmath>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/HostCalls.h"
#include "game/host/PersistedKeys.h"
#include "game/play/GameScene.h"
#include "game/privacy/PrivacyScene.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/screens/HomeScene.h"

namespace {

const char* const kTag = "SplashScene";

constexpr eng::Color4B kBackground(224, 12, 12, 255);

// The pictures the screens take from the texture cache by name, in load order. The store's picture is
// not among them: the store decodes it when it opens and drops it when it closes.
constexpr const char* kPictures[] = {
    "menu-shadow.png", "daily_rewards_coins.png", "logo.png",   "dialog.png",  "background.webp",
    "img-border.png",  "white-button.png",        "img-bg.png", "img-mask.png"};

struct Sheet {
    const char* plist;
    const char* texture;
};
constexpr Sheet kSplashSheet{"splash-screen.plist", "splash-screen.webp"};
// The sheets every other screen's frames come from, in load order.
constexpr Sheet kSheets[] = {{"rgba4_pack1.plist", "rgba4_pack1.webp"},
                             {"rgba4_pack2.plist", "rgba4_pack2.webp"},
                             {"rgba8_pack1.plist", "rgba8_pack1.png"},
                             {"rgba8_pack2.plist", "rgba8_pack2.png"},
                             {"consent.plist", "consent.png"}};

// Every picture, then every sheet's texture: what the splash decodes and caches, in that order.
const std::vector<std::string>& loadOrder() {
    static const std::vector<std::string> order = [] {
        std::vector<std::string> o(std::begin(kPictures), std::end(kPictures));
        for (const Sheet& sheet : kSheets) o.push_back(sheet.texture);
        return o;
    }();
    return order;
}

// Every sound effect of the puzzle loop and its screens, in preload order.
// clang-format off
constexpr const char* kPreloadedSounds[] = {
    "sounds/Correct.mp3",            "sounds/Power_SolveQuestion.mp3", "sounds/LettersAppear.mp3",
    "sounds/BuyItem.mp3",            "sounds/Guess_Window_Appear.mp3", "sounds/Power_RemoveLetters.mp3",
    "sounds/Power_ExposeLetter.mp3", "sounds/Incorrect.mp3",           "sounds/CoinFly.mp3",
    "sounds/Window_Disappear.mp3",   "sounds/Letter_Add.mp3",          "sounds/Letter_Remove.mp3",
    "sounds/Click.mp3",              "sounds/TabSwitch.mp3",           "sounds/HintMenu_Close.mp3",
    "sounds/HintMenu_Open.mp3",      "sounds/SolveWithHint.mp3",       "sounds/SideBar_Close.mp3",
    "sounds/SideBar_Open.mp3"};
// clang-format on

// The gears: where they sit on the brain (fractions of its size) and how fast they turn.
struct Gear {
    const char* frame;
    float x, y;
    float secondsPer45Degrees;
};
constexpr Gear kBigGear{"big-gear.png", 0.75f, 0.3f, 1.0f};
constexpr Gear kSmallGear{"small-gear.png", 0.65f, 0.625f, 0.8f};
constexpr float kGearStep = 45;
constexpr float kBrainLift = 1.5f;  // logo heights above the centre
constexpr const char* kPrepareKey = "prepareLevelUp";
constexpr const char* kRendererCopiesKey = "prepareRendererCopies";
constexpr const char* kTextsKey = "prepareTexts";
// What the renderer is handed of the pictures per splash frame: a few milliseconds of copying and
// converting, so the gears keep turning; every picture is held within about 30 frames.
constexpr std::size_t kRendererBytesPerFrame = 2u << 20;

}  // namespace

eng::Scene* SplashScene::createScene() {
    auto* scene = eng::Scene::create();
    auto* layer = new (std::nothrow) SplashScene();
    if (layer && layer->init()) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        ENG_LOGE(kTag, "the splash could not be built; nothing will hand over to the game");
        delete layer;
    }
    return scene;
}

bool SplashScene::init() {
    const eng::Size visible = eng::Director::getInstance()->getVisibleSize();
    if (!initWithColor(kBackground, visible.width, visible.height)) return false;

    eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSplashSheet.plist, kSplashSheet.texture);
    buildComposition(visible);
    preloadPicturesAndSheets();
    prepareAvatarsDirectory();
    preloadSounds();
    DailyRewardsDialog::start();
    reportNewPlayer();
    // Timers of a layer run once it is in the running scene: the hand-over comes 3 s after the splash
    // is first shown, or later when the pictures are not all cached by then.
    scheduleOnce(
        [this](float) {
            if (preloaded) {
                handleGameStart();
            } else {
                handOverWaiting = true;
            }
        },
        kHandOverDelay, kHandOverKey);
    return true;
}

void SplashScene::onExit() {
    eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSplashSheet.plist);
    eng::TextureCache::getInstance()->removeTextureForKey(kSplashSheet.texture);
    eng::LayerColor::onExit();
}

void SplashScene::buildComposition(const eng::Size& visible) {
    const float w = visible.width, h = visible.height;
    eng::Sprite* logo = frameSprite("zanthor.png");
    logo->setPosition(w * 0.5f, h * 0.5f);
    addChild(logo);

    eng::Sprite* brain = frameSprite("brain.png");
    const float brainY = std::trunc(h * 0.5f + kBrainLift * logo->getContentSize().height);
    brain->setPosition(w * 0.5f, brainY);
    addChild(brain);

    const eng::Size b = brain->getContentSize();
    for (const Gear& g : {kBigGear, kSmallGear}) {
        eng::Sprite* gear = frameSprite(g.frame);
        gear->setPosition(g.x * b.width, g.y * b.height);
        brain->addChild(gear);
        gear->runAction(eng::RepeatForever::create(eng::RotateBy::create(g.secondsPer45Degrees, kGearStep)));
    }
}

void SplashScene::preloadPicturesAndSheets() {
    // Every picture and every sheet's texture is decoded while the splash animates (on the cores at once,
    // or a few a frame where there are no threads) and cached in this order; the sheets then find their
    // textures cached. Missing files are logged by the caches and simply do not show later.
    // Kept alive by the request until it is done, whatever replaced it in the meantime.
    eng::RefPtr<SplashScene> self(this);
    eng::TextureCache::getInstance()->addImagesAsync(loadOrder(), [self] { self->onPicturesCached(); });
}

void SplashScene::onPicturesCached() {
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    for (const Sheet& sheet : kSheets) frames->addSpriteFramesWithFile(sheet.plist, sheet.texture);
    preloaded = true;
    if (handOverWaiting) {
        handOverWaiting = false;
        GameScene::prepareLevelUp();
        handleGameStart();
        return;
    }
    // In a frame of its own: what the level-up screen would otherwise build on its first frame. Then,
    // a size a frame, the fonts of the daily rewards, the dialog home opens first.
    scheduleOnce(
        [this](float) {
            GameScene::prepareLevelUp();
            schedule(
                [this](float) {
                    if (!DailyRewardsDialog::prepareTexts(preparedTexts++)) unschedule(kTextsKey);
                },
                kTextsKey);
        },
        0, kPrepareKey);
    // A window's renderer keeps its own copy of every picture it draws; made on the first screen's first
    // frame, the background's and the sheets' copies would take it well over a frame's time. Made here,
    // a few megabytes a frame, what a picture drew from is given up picture by picture.
    schedule([this](float) { prepareRendererCopies(); }, kRendererCopiesKey);
}

void SplashScene::prepareRendererCopies() {
    eng::Renderer* renderer = eng::Director::getInstance()->getRenderer();
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    const std::vector<std::string>& order = loadOrder();
    std::size_t budget = kRendererBytesPerFrame;
    while (renderer && preparedPictures < order.size() && budget > 0) {
        eng::Texture* texture = cache->getTextureForKey(order[preparedPictures]);
        // A picture larger than what is left of the frame's share starts on a frame of its own: making its
        // texture alone (SDL clears it) is most of a frame's share for the background.
        const std::size_t bytes = texture ? static_cast<std::size_t>(texture->getPixelsWide()) *
                                                static_cast<std::size_t>(texture->getPixelsHigh()) * 4
                                          : 0;
        if (budget < kRendererBytesPerFrame && bytes > budget) return;
        if (texture && !renderer->prepareTexture(texture, budget)) return;
        ++preparedPictures;
    }
    if (preparedPictures < order.size()) return;
    // Then, on a frame of its own (a resampling of the whole picture), the background at the size the
    // home screen draws it: home's first frame only copies it.
    if (budget < kRendererBytesPerFrame) return;
    // Headless there is no renderer to hand them to (nor, in a test, yet).
    if (HomeScene::prepareBackground()) unschedule(kRendererCopiesKey);
}

void SplashScene::prepareAvatarsDirectory() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string dir = files->getWritablePath() + kAvatarsDir;
    if (files->isDirectoryExist(dir)) return;
    if (!files->createDirectory(dir)) ENG_LOGW(kTag, "cannot create the directory %s", dir.c_str());
}

void SplashScene::preloadSounds() {
    eng::AudioEngine* audio = eng::AudioEngine::get();
    for (const char* sound : kPreloadedSounds) audio->preload(sound);
}

void SplashScene::reportNewPlayer() {
    eng::KeyValueStore* store = eng::KeyValueStore::getInstance();
    if (keys::readBool(keys::kNewUserEventTracked)) return;
    // Written and flushed before the report, so an interrupted report is never repeated.
    store->setBoolForKey(keys::kNewUserEventTracked.name, true);
    store->flush();
    PCTrackFirebaseEvent("new_player");
}

void SplashScene::handleGameStart() {
    ZGame* game = ZGame::getInstance();
    bool termsDue = false;
    if (game->consentPending == 1) {
        game->consentPending = 0;
        termsDue = true;
    } else if (keys::readBool(keys::kShowTerms)) {
        game->consentPending = 0;
        termsDue = true;
    }
    eng::Director* director = eng::Director::getInstance();
    if (termsDue) {
        // The player is not on the way home through the splash: gameStarted stays as it is.
        director->replaceScene(PrivacyScene::createScene(false));
        return;
    }
    game->gameStarted = 1;
    director->replaceScene(HomeScene::createScene());
}
