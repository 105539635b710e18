// The more-apps screen: the page it shows, the page's messages, and leaving by "back" or the back key.
#include "engine/core/Director.h"
#include "engine/platform/FakeWebView.h"
#include "engine/platform/Log.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/scene/Scene.h"
#include "game/screens/HomeScene.h"
#include "game/screens/MoreAppsScene.h"
#include "tests/screens/ScreensFixture.h"

// Starts each test with the more-apps scene pushed over a running home scene, so one pop must land
// on home. The log sink collects lines so that tests can tell a refused link from a message that
// was ignored.
class MoreApps : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        ASSERT_TRUE(openHome());
        eng::Director::getInstance()->pushScene(MoreAppsScene::createScene());
        frames(1);
        ASSERT_TRUE(moreApps());
        ASSERT_EQ(webViews().size(), 1u);
        page = webViews().front();
        // The sink captures this fixture, so TearDown has to remove it before the fixture goes.
        eng::setLogSink(
            [this](eng::LogLevel, const std::string&, const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        eng::setLogSink({});
        ScreensFixture::TearDown();
    }
    bool logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // Not owned here, and good only for the screen it was taken from: a test that pushes another
    // screen must fetch it again.
    eng::FakeWebView* page = nullptr;
    std::vector<std::string> log;
};

TEST_F(MoreApps, ShowsTheMoreAppsPageOverTheWholeScreen) {
    const std::string url = page->currentUrl();
    const std::string origin = std::string("https://") + PICTURO_MORE_APPS_HOST;
    // rfind from position 0 matches only at the very start, so this is a prefix check; the substr
    // below relies on it.
    ASSERT_EQ(url.rfind(origin, 0), 0u) << url;
    EXPECT_EQ(url.substr(origin.size()), std::string("/index1.html?app=") + PICTURO_APP_ID);
    EXPECT_EQ(page->loadedUrls().size(), 1u);
    EXPECT_EQ(page->getFrame(), eng::Rect(0, 0, 800, eng::Director::getInstance()->getVisibleSize().height));
    EXPECT_TRUE(page->scalesPageToFit());
    EXPECT_EQ(page->getJavascriptInterfaceScheme(), "quarvine");
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(moreApps()->getColor(), eng::Color3B(255, 255, 255));
}

TEST_F(MoreApps, OnlyBackClosesAndEveryOtherMessageGoesToTheSafeOpener) {
    struct Case {
        const char* url;
        const char* opened;       // what the system opener got, if anything
        const char* refusedLine;  // the opener's refusal, for payloads that are no outside link
    };
    const Case cases[] = {
        {"quarvine://back", nullptr, "refused to open \"//back\""},
        {"quarvine:Back", nullptr, "refused to open \"Back\""},
        {"quarvine:https://apps.example/pack?id=7", "https://apps.example/pack?id=7", nullptr},
        {"quarvine:market://details?id=com.example.other", "market://details?id=com.example.other", nullptr},
        {"quarvine:file:///etc/passwd", nullptr, "refused to open \"file:///etc/passwd\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        log.clear();
        // opened() keeps growing over the cases, so each compares with its own starting count.
        const std::size_t before = urlOpener().opened().size();
        EXPECT_TRUE(page->navigate(c.url));  // handed to the game, not loaded
        // A pop applies on the next frame, so a screen closed by mistake would be gone by the
        // check below.
        frames(2);
        EXPECT_TRUE(moreApps()) << "the screen closed";
        if (c.opened) {
            ASSERT_EQ(urlOpener().opened().size(), before + 1);
            EXPECT_EQ(urlOpener().opened().back(), c.opened);
        } else {
            EXPECT_EQ(urlOpener().opened().size(), before);
            EXPECT_TRUE(logged(c.refusedLine));
        }
    }
    // A message shorter than "quarvine:" does nothing at all.
    log.clear();
    moreApps()->onPageMessage("quarvine");
    frames(2);
    EXPECT_TRUE(moreApps());
    EXPECT_FALSE(logged("refused"));

    EXPECT_TRUE(page->navigate("quarvine:back"));
    frames(1);
    EXPECT_TRUE(home());
}

TEST_F(MoreApps, LeavingTwiceBeforeThePopTakesEffectPopsOnce) {
    struct Way {
        const char* name;
        bool key;
    };
    for (const Way& way : {Way{"back message", false}, Way{"back key", true}}) {
        SCOPED_TRACE(way.name);
        // After the first way home is running, so the second needs a fresh screen; its web view is
        // the newest, hence back().
        if (!moreApps()) {
            eng::Director::getInstance()->pushScene(MoreAppsScene::createScene());
            frames(1);
            page = webViews().back();
        }
        ASSERT_TRUE(moreApps());
        if (way.key) {
            pressBack();
        } else {
            page->navigate("quarvine:back");
        }
        // Before the pop applies (next frame), the page and the key try again.
        page->navigate("quarvine:back");
        pressBack();
        // Frames enough for a wrongly queued second pop to show: the stack held home and this
        // screen, so one pop leaves 1 and two would leave none.
        frames(2);
        EXPECT_TRUE(home()) << "the home screen below is still there";
        EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u);
        EXPECT_FALSE(eng::Director::getInstance()->isEnded());
    }
}
