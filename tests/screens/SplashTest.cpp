// The splash the game launches on: what it shows, what it loads and in which order, the new-player report
// and the hand-over 3 s after it is first shown.
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/backend/sdl/OffscreenRenderer.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/Director.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/host/Host.h"
#include "game/host/RecordingHost.h"
#include "game/privacy/PrivacyScene.h"
#include "game/rewards/DailyRewardsDialog.h"
#include "game/screens/HomeScene.h"
#include "game/screens/SplashScene.h"
#include "tests/screens/ScreensFixture.h"

namespace fs = std::filesystem;

namespace {

// The flag as the file on disk holds it, read through a connection of its own: only flushed writes show.
bool flagOnDisk(const std::string& dataDir, const char* key) {
    sqlite3* db = nullptr;
    bool value = false;
    if (sqlite3_open_v2((dataDir + "store.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0) != 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// Passes every call on to the fixture's recorder; at the new-player report it looks at the disk first.
class DiskCheckingHost : public Host {
public:
    DiskCheckingHost(Host& next, std::string dataDir) : m_next(next), m_dataDir(std::move(dataDir)) {}
    int call(const HostCall& c) override {
        if (c.method == "trackFirebaseEvent")
            flagWrittenAtReport.push_back(flagOnDisk(m_dataDir, "new_user_event_tracked"));
        return m_next.call(c);
    }
    std::vector<bool> flagWrittenAtReport;

private:
    Host& m_next;
    std::string m_dataDir;
};

}  // namespace

class Splash : public ScreensFixture {
protected:
    SplashScene* splash() const { return running<SplashScene>(); }
    // Launches again on a copy of the current data directory (the fixture gives every launch its own).
    void relaunchOnTheSameData(const std::function<void(const std::string&)>& before = {}) {
        const std::string previous = dataDir();
        Options o = options();
        o.beforeLaunch = [previous, before](const std::string& dir) {
            fs::copy(previous, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            if (before) before(dir);
        };
        launch(o);
    }
    // Installed by a test's launch; a member, so it outlives the screens' last calls at the end.
    std::unique_ptr<DiskCheckingHost> checking;
};

TEST_F(Splash, ShowsTheLogoUnderTheBrainWithTurningGears) {
    // Type 0 has a visible height with a fraction, where the brain's height is cut to a whole number.
    Options o = options();
    o.frame = {1080, 2340};
    launch(o);
    SplashScene* s = splash();
    ASSERT_TRUE(s);
    const float w = 800, h = eng::Director::getInstance()->getVisibleSize().height;
    EXPECT_EQ(s->getColor(), eng::Color3B(224, 12, 12));
    EXPECT_EQ(s->getOpacity(), 255);
    ASSERT_EQ(s->getChildrenCount(), 2u);
    auto* logo = dynamic_cast<eng::Sprite*>(s->getChildren()[0]);
    auto* brain = dynamic_cast<eng::Sprite*>(s->getChildren()[1]);
    ASSERT_TRUE(logo && brain);
    EXPECT_EQ(logo->getImageName(), "zanthor.png");
    EXPECT_TRUE(logo->hasPicture());
    EXPECT_EQ(logo->getPosition(), eng::Vec2(w / 2, h / 2));
    EXPECT_EQ(brain->getImageName(), "brain.png");
    EXPECT_EQ(brain->getPosition(),
              eng::Vec2(w / 2, std::trunc(h / 2 + 1.5f * logo->getContentSize().height)));

    ASSERT_EQ(brain->getChildrenCount(), 2u);
    auto* big = dynamic_cast<eng::Sprite*>(brain->getChildren()[0]);
    auto* small = dynamic_cast<eng::Sprite*>(brain->getChildren()[1]);
    ASSERT_TRUE(big && small);
    const eng::Size b = brain->getContentSize();
    EXPECT_EQ(big->getImageName(), "big-gear.png");
    EXPECT_EQ(big->getPosition(), eng::Vec2(0.75f * b.width, 0.3f * b.height));
    EXPECT_EQ(small->getImageName(), "small-gear.png");
    EXPECT_EQ(small->getPosition(), eng::Vec2(0.65f * b.width, 0.625f * b.height));
    // 45° every 1.0 s and every 0.8 s, the same way round; the launch ran one frame already.
    advance(2.0 - 1.0 / 60);
    EXPECT_NEAR(big->getRotation(), 90, 1e-3);
    EXPECT_NEAR(small->getRotation(), 112.5, 1e-3);
}

TEST_F(Splash, LoadsPicturesAndSheetsInOrderAndPreloadsEverySound) {
    std::vector<std::string> cached;
    Options o = options();
    o.beforeLaunch = [&cached](const std::string&) {
        eng::TextureCache::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::getInstance()->setInsertObserver(
            [&cached](const std::string& n) { cached.push_back(n); });
    };
    launch(o);
    eng::TextureCache::getInstance()->setInsertObserver({});
    const std::vector<std::string> expected = {
        "splash-screen.webp",  // the splash's own sheet, before anything is built
        "menu-shadow.png", "daily_rewards_coins.png", "logo.png", "dialog.png", "background.webp",
        "img-border.png", "white-button.png", "img-bg.png", "img-mask.png",
        // the sheets' textures, as each sheet loads
        "rgba4_pack1.webp", "rgba4_pack2.webp", "rgba8_pack1.png", "rgba8_pack2.png", "consent.png"};
    EXPECT_EQ(cached, expected);
    for (const char* sheet : {"splash-screen.plist", "rgba4_pack1.plist", "rgba4_pack2.plist",
                              "rgba8_pack1.plist", "rgba8_pack2.plist", "consent.plist"}) {
        EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;
    }

    auto* audio = dynamic_cast<eng::RecordingAudio*>(eng::AudioEngine::get());
    ASSERT_TRUE(audio);
    // clang-format off
    const std::vector<std::string> sounds = {
        "sounds/Correct.mp3",            "sounds/Power_SolveQuestion.mp3", "sounds/LettersAppear.mp3",
        "sounds/BuyItem.mp3",            "sounds/Guess_Window_Appear.mp3", "sounds/Power_RemoveLetters.mp3",
        "sounds/Power_ExposeLetter.mp3", "sounds/Incorrect.mp3",           "sounds/CoinFly.mp3",
        "sounds/Window_Disappear.mp3",   "sounds/Letter_Add.mp3",          "sounds/Letter_Remove.mp3",
        "sounds/Click.mp3",              "sounds/TabSwitch.mp3",           "sounds/HintMenu_Close.mp3",
        "sounds/HintMenu_Open.mp3",      "sounds/SolveWithHint.mp3",       "sounds/SideBar_Close.mp3",
        "sounds/SideBar_Open.mp3"};
    // clang-format on
    EXPECT_EQ(audio->preloaded(), sounds);
}

// Without decoding threads (the build for a browser) the splash is drawn and animates while the main
// thread decodes a picture or more a frame; on a device so slow that the 3 s are up first (a frame of
// 3 s after the launch's here), the hand-over waits for the last picture, and the order is the same.
TEST_F(Splash, WithoutThreadsThePreloadIsSpreadOverFramesAndTheHandOverWaitsForIt) {
    std::vector<std::string> cached;
    Options o = options();
    o.waitForPictureDecodes = false;
    o.beforeLaunch = [&cached](const std::string&) {
        eng::TextureCache::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::getInstance()->setDecodeThreads(0);
        eng::TextureCache::getInstance()->setInsertObserver(
            [&cached](const std::string& n) { cached.push_back(n); });
    };
    launch(o);  // one frame
    ASSERT_TRUE(splash());
    EXPECT_FALSE(splash()->isPreloaded());
    EXPECT_LT(cached.size(), 15u);
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("rgba8_pack1.plist"));

    eng::Director* director = eng::Director::getInstance();
    director->step(3.0);  // the 3 s are up; two frames' share does not decode 14 pictures
    ASSERT_TRUE(splash());
    EXPECT_FALSE(splash()->isPreloaded());
    for (int frames = 0; splash() && frames < 40; ++frames) {
        director->step(3.0);
        if (home()) {
            EXPECT_GE(cached.size(), 15u) << "handed over before the last picture";
        }
    }
    eng::TextureCache::getInstance()->setInsertObserver({});
    ASSERT_TRUE(home());
    const std::vector<std::string> expected = {
        "splash-screen.webp", "menu-shadow.png",  "daily_rewards_coins.png",
        "logo.png",           "dialog.png",       "background.webp",
        "img-border.png",     "white-button.png", "img-bg.png",
        "img-mask.png",       "rgba4_pack1.webp", "rgba4_pack2.webp",
        "rgba8_pack1.png",    "rgba8_pack2.png",  "consent.png"};
    ASSERT_GE(cached.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(cached.begin(), cached.begin() + expected.size()), expected);
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("rgba8_pack1.plist"));
}

// What the level-up screen builds on its first frames is made ready while the splash shows: the
// particle files' pictures cached, the fonts of its label sizes open. The roll's picture is not: the
// puzzle that ends in a level-up asks for it.
TEST_F(Splash, PreparesTheLevelUpScreenBeforeTheHandOver) {
    Options o = options();
    o.beforeLaunch = [](const std::string&) { eng::FontCache::destroyInstance(); };
    launch(o);
    frames(2);
    ASSERT_TRUE(splash());
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    for (const char* picture : {"particles/confetti.png", "particles/sparkle.png"})
        EXPECT_NE(cache->getTextureForKey(picture), nullptr) << picture;
    EXPECT_EQ(cache->getTextureForKey("roll_rect.png"), nullptr);
    // The splash shows no text: these are the level-up's four sizes (the daily rewards' follow).
    EXPECT_GE(eng::FontCache::getInstance()->openFontCount(), 4u);
}

// The daily rewards, the dialog home opens first, find their fonts ready (their glyphs drawn once): the
// frame that builds the dialog opens none.
TEST_F(Splash, WarmsTheDailyRewardsFontsBeforeTheHandOver) {
    frames(30);
    ASSERT_TRUE(splash());
    const std::size_t open = eng::FontCache::getInstance()->openFontCount();
    eng::RefPtr<eng::LayerColor> host(eng::LayerColor::create(eng::Color4B(0, 0, 0, 0), 800, 1400));
    ASSERT_NE(DailyRewardsDialog::createDialog(host.get()), nullptr);
    EXPECT_EQ(eng::FontCache::getInstance()->openFontCount(), open);
}

// A window's renderer takes its copies of the preloaded pictures while the splash still shows, a few
// frames' worth each, so the first screens draw without making them; once it holds a picture, the
// picture's own pixels are given up. Without a renderer (headless) the pictures keep them.
TEST_F(Splash, HandsThePicturesToTheWindowsRendererBeforeTheHandOver) {
    const char* const pictures[] = {
        "menu-shadow.png",  "daily_rewards_coins.png", "logo.png",        "dialog.png",   "background.webp",
        "img-border.png",   "white-button.png",        "img-bg.png",      "img-mask.png", "rgba4_pack1.webp",
        "rgba4_pack2.webp", "rgba8_pack1.png",         "rgba8_pack2.png", "consent.png"};
    eng::OffscreenRenderer window(108, 192);
    window.renderer().setReleasesPixels(true);
    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(&window.renderer());
    frames(170);  // the hand-over is at frame 180
    director->setRenderer(nullptr);
    ASSERT_TRUE(splash() && splash()->isPreloaded());
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    for (const char* name : pictures) {
        eng::Texture* tex = cache->getTextureForKey(name);
        ASSERT_NE(tex, nullptr) << name;
        EXPECT_FALSE(tex->hasPixels()) << name << " is held by the renderer alone";
    }
    EXPECT_GE(window.renderer().cachedTextureCount(), std::size(pictures));
}

// The background is resampled to the home screen's size on a splash frame, after the copies: home's
// first frame copies it as it is held, making no picture of its own.
TEST_F(Splash, HasTheRendererHoldTheBackgroundAtHomesSizeBeforeTheHandOver) {
    eng::OffscreenRenderer window(108, 192);
    eng::Director* director = eng::Director::getInstance();
    director->setRenderer(&window.renderer());
    frames(170);
    EXPECT_EQ(window.renderer().resampledCount(), 1u) << "the background at home's size";
    int guard = 0;
    while (!home() && guard++ < 60) frames(1);
    ASSERT_NE(home(), nullptr);
    EXPECT_EQ(window.renderer().resampledCount(), 1u) << "home's first frame drew the one held";
    frames(2);
    EXPECT_EQ(window.renderer().resampledCount(), 1u);
    director->setRenderer(nullptr);
}

TEST_F(Splash, HeadlessThePicturesKeepTheirPixels) {
    frames(170);
    ASSERT_TRUE(splash() && splash()->isPreloaded());
    eng::Texture* tex = eng::TextureCache::getInstance()->getTextureForKey("background.webp");
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(tex->hasPixels());
}

TEST_F(Splash, ReportsANewPlayerOncePerInstallationWithTheFlagOnDiskFirst) {
    auto check = [this](const std::string& dir) {
        checking = std::make_unique<DiskCheckingHost>(host(), dir);
        setHost(checking.get());
    };
    Options o = options();
    o.beforeLaunch = check;
    launch(o);
    EXPECT_EQ(callArgs("trackFirebaseEvent"), (std::vector<std::vector<std::string>>{{"new_player"}}));
    EXPECT_EQ(checking->flagWrittenAtReport, std::vector<bool>{true});

    // The avatars directory is made on the first launch and left as it is on the next.
    const fs::path avatars = fs::path(dataDir()) / "avatars";
    ASSERT_TRUE(fs::is_directory(avatars));
    std::ofstream(avatars / "kept.png") << "x";

    relaunchOnTheSameData(check);
    EXPECT_TRUE(callArgs("trackFirebaseEvent").empty());
    EXPECT_TRUE(checking->flagWrittenAtReport.empty());
    EXPECT_TRUE(fs::exists(fs::path(dataDir()) / "avatars" / "kept.png"));
}

TEST_F(Splash, HandsOverToHomeAtThreeSecondsAndOnlyThatRoadStartsTheGame) {
    // The launch ran frame 1; the hand-over is due in frame 180, at 3.0 s.
    ZGame* game = ZGame::getInstance();
    frames(178);
    EXPECT_TRUE(splash());
    EXPECT_EQ(game->gameStarted, 0);
    frames(1);
    EXPECT_EQ(game->gameStarted, 1);
    frames(1);
    EXPECT_TRUE(home());
    // The splash's own sheet is shown nowhere else: it leaves the caches with the splash.
    EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("splash-screen.plist"));
    EXPECT_EQ(eng::TextureCache::getInstance()->getTextureForKey("splash-screen.webp"), nullptr);
    EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("rgba8_pack1.plist"));
}

TEST_F(Splash, ConsentDueAtTheHandOverLeavesTheGameNotStarted) {
    struct Case {
        const char* name;
        bool promptDuringSplash;   // the host asks for consent while the splash shows
        bool termsFromEarlierRun;  // "show_terms" left true by an earlier run
    };
    for (const Case& c :
         {Case{"prompt during the splash", true, false}, Case{"terms from an earlier run", false, true}}) {
        SCOPED_TRACE(c.name);
        Options o = options();
        o.beforeLaunch = [&c](const std::string&) {
            if (c.termsFromEarlierRun) eng::KeyValueStore::getInstance()->setBoolForKey("show_terms", true);
        };
        launch(o);
        ZGame* game = ZGame::getInstance();
        if (c.promptDuringSplash) {
            advance(1);
            handleShowConsent();
            EXPECT_EQ(game->consentPending, 1);
        }
        advance(3.1);
        EXPECT_EQ(game->consentPending, 0);
        EXPECT_EQ(game->gameStarted, 0);
        // The terms screen, on its terms page, instead of home.
        auto* terms = dynamic_cast<PrivacyScene*>(runningScene()->getChildren().front());
        ASSERT_TRUE(terms);
        EXPECT_FALSE(terms->isConsentPage());
    }
}
