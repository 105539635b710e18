// The terms and consent screen: both pages as built, declining and accepting the terms, the consent
// answers, the screen pushed over the puzzle by a consent prompt, links, and the back key.
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/platform/FakeWebView.h"
#include "engine/platform/RecordingMessageBox.h"
#include "engine/platform/RecordingUrlOpener.h"
#include "engine/scene/ImageButton.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "game/bridge/HostCallbacks.h"
#include "game/core/ZGame.h"
#include "game/host/RecordingHost.h"
#include "game/play/GameScene.h"
#include "game/privacy/PrivacyScene.h"
#include "tests/privacy/PrivacyFixture.h"

namespace fs = std::filesystem;

namespace {

using P = PrivacyScene;

// What one page must show. expectPage() takes the two constants below, so both pages go through
// the same checks and differ only in this data.
struct Page {
    bool consent;
    const char* title;
    const char* explanation;  // under the title, or null
    const char* path;
    // How much lower the web view is than on the terms page. The 70 of the consent page is the
    // room its explanation takes, which sits 70 below the title.
    float webShorter;
    const char* bottomText;
    // Node names used for lookup and tapping, not captions. An ending of "accept" also decides
    // which picture expectPage() expects.
    const char* decline;
    const char* accept;
};

const Page kTermsPage = {false, P::kTermsTitle, nullptr,         "/license",
                         0,     P::kTextB,      "terms_decline", "terms_accept"};
const Page kConsentPage = {true, P::kConsentTitle, P::kTextA, "/ad_consent",
                           70,   P::kTextC,        "decline", "accept"};

struct Frame {
    const char* name;
    eng::Size pixels;
};
// Three different aspect ratios, so a position tied to the wrong edge or to a fixed height shows
// up on at least one of them.
const Frame kFrames[] = {{"type 0", {1080, 2340}}, {"type 1", {1080, 1920}}, {"type 4", {1536, 2048}}};

}  // namespace

class PrivacySceneTest : public PrivacyFixture {
protected:
    // The composition of one page as the screen shows it on the current frame.
    void expectPage(const Page& page) {
        // Every vertical position below derives from this height, and it changes with the frame.
        // With H = 1000 the title is centred at 935, the explanation at 865, the bottom text at
        // 167.2 and the buttons at 55.
        const float H = eng::Director::getInstance()->getVisibleSize().height;
        PrivacyScene* screen = privacy();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->isConsentPage(), page.consent);

        // The white background comes first among the page's nodes (the dialog host stays in front).
        auto* background = dynamic_cast<eng::LayerColor*>(screen->getChildren().front());
        ASSERT_TRUE(background);
        EXPECT_EQ(background->getColor(), eng::Color3B(255, 255, 255));
        EXPECT_EQ(worldBox(background).size, eng::Size(800, H));

        // Finds the label by its exact text, so a wrong text is reported as a missing label. The
        // ASSERT leaves only this lambda, and the checks after the call still run.
        auto expectLabel = [&](const char* text, float size, eng::Color3B colour, eng::Vec2 at) {
            eng::Label* label = labelWithText(text);
            ASSERT_TRUE(label) << text;
            EXPECT_EQ(label->getFontFile(), "ttf/Roboto-Bold.ttf");
            EXPECT_EQ(label->getFontSize(), size);
            EXPECT_EQ(label->getColor(), colour);
            EXPECT_EQ(label->getHorizontalAlignment(), eng::TextHAlignment::Center);
            EXPECT_NEAR(worldBox(label).getMidX(), at.x, 1e-3);
            EXPECT_NEAR(worldBox(label).getMidY(), at.y, 1e-3);
        };
        const float titleY = H - 0.65f * (0.1f * H);
        expectLabel(page.title, 66, {77, 77, 77}, {400, titleY});
        if (page.explanation) expectLabel(page.explanation, 23, {106, 106, 106}, {400, titleY - 70});
        // Checked in both directions: the terms page must not carry the consent explanation, which
        // matters when one screen has built both pages in turn.
        EXPECT_EQ(labelWithText(P::kTextA) != nullptr, page.explanation != nullptr);
        expectLabel(page.bottomText, 23, {106, 106, 106}, {400, 0.11f * H + 57.2f});

        // The page's web view: one alive, on the data-request host's page.
        ASSERT_EQ(webViews().size(), 1u);
        eng::FakeWebView* web = webViews().front();
        // The screen's own pointer must be the live view, not one left over from the page before.
        EXPECT_EQ(web, screen->getWebView());
        EXPECT_EQ(web->currentUrl(), P::pageUrl(page.path));
        EXPECT_TRUE(web->currentUrl().starts_with("https://")) << web->currentUrl();
        EXPECT_TRUE(web->currentUrl().ends_with(page.path));
        const eng::Rect f = web->getFrame();
        // Centred 10 to the right of the middle: 700 wide around 410 covers 60 to 760 of the 800.
        EXPECT_NEAR(f.getMidX(), 410, 1e-3);
        EXPECT_NEAR(f.getMinY(), 0.11f * H + 170, 1e-3);
        EXPECT_NEAR(f.size.width, 700, 1e-3);
        // With H = 1000 the view starts at 280 and is 580 high on the terms page, so it ends at
        // 860. On the consent page it is 510 high and ends at 790, which leaves the same 75 below
        // the explanation as the terms page leaves below its title.
        EXPECT_NEAR(f.size.height, H - 0.1f * H - 0.11f * H - 210 - page.webShorter, 1e-3);
        EXPECT_TRUE(web->scalesPageToFit());
        EXPECT_TRUE(web->isBackgroundTransparent());
        EXPECT_TRUE(web->isVisible());
        // The page itself is on https, as checked above, so its own address does not carry this
        // scheme. Plain http links do, and AnHttpLinkOpensOutsideAndThePageStays follows them.
        EXPECT_EQ(web->getJavascriptInterfaceScheme(), "http");

        // Halfway up the bottom strip, which is 0.11 of the height. The two buttons stand 180 to
        // either side of the centre at 400.
        const float buttonY = 0.5f * (0.11f * H);
        const std::pair<const char*, eng::Vec2> buttons[] = {{page.decline, {220, buttonY}},
                                                             {page.accept, {580, buttonY}}};
        for (const auto& [name, at] : buttons) {
            auto* button = dynamic_cast<eng::ImageButton*>(named(name));
            ASSERT_TRUE(button) << name;
            EXPECT_TRUE(button->isTouchEnabled());
            EXPECT_EQ(button->getImageName(),
                      std::string(name).ends_with("accept") ? "rounded_accept.png" : "decline.png");
            EXPECT_EQ(button->getPosition(), at) << name;
        }
    }
};

TEST_F(PrivacySceneTest, BothPagesAreComposedOnEveryScreenType) {
    for (const Frame& frame : kFrames) {
        SCOPED_TRACE(frame.name);
        Options o = options();
        o.frame = frame.pixels;
        launch(o);
        openPrivacy(false);
        expectPage(kTermsPage);
        // A second screen replaces the first here, so the count of one web view in expectPage()
        // also shows that the first screen's view went with it.
        openPrivacy(true);
        expectPage(kConsentPage);
    }
}

TEST_F(PrivacySceneTest, DecliningTheTermsOnlyShowsTheNoticeAndAcceptingOpensTheConsentPage) {
    PrivacyScene* screen = openPrivacy(false);
    ASSERT_TRUE(screen);
    // Kept as a number because accepting builds another web view, and this one cannot be asked
    // afterwards.
    const float termsWebHeight = screen->getWebView()->getFrame().size.height;
    takeSounds();
    // Three taps, to show that declining leaves the page as it was: each tap must give its own
    // notice and its own click.
    for (int i = 0; i < 3; ++i) tapNamed("terms_decline");
    const eng::RecordingMessageBox::Shown notice{
        "If you do not comply with these new terms, we unfortunately cannot allow you to play the game.", ""};
    EXPECT_EQ(messageBox().shown(), std::vector<eng::RecordingMessageBox::Shown>(3, notice));
    EXPECT_EQ(takeSounds(), std::vector<std::string>(3, "sounds/Click.mp3"));
    EXPECT_EQ(privacy(), screen);
    EXPECT_FALSE(screen->isConsentPage());
    // Names are compared whole, so "terms_accept" does not count as "accept" here.
    EXPECT_FALSE(named("accept"));
    EXPECT_TRUE(host().callsOf("notifyConsent").empty());

    tapNamed("terms_accept");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
    EXPECT_EQ(privacy(), screen) << "the consent page is built in the same screen";
    expectPage(kConsentPage);
    EXPECT_NEAR(screen->getWebView()->getFrame().size.height, termsWebHeight - 70, 1e-3);
    // The terms page is gone entirely; the dialog host stays.
    EXPECT_FALSE(named("terms_accept"));
    EXPECT_FALSE(named("terms_decline"));
    EXPECT_FALSE(labelWithText(P::kTermsTitle));
    EXPECT_FALSE(labelWithText(P::kTextB));
    EXPECT_EQ(screen->getDialogHost()->getParent(), screen);
    // The list of notices is not cleared on reading, so still three means that accepting added
    // none.
    EXPECT_EQ(messageBox().shown().size(), 3u);
    EXPECT_TRUE(host().callsOf("notifyConsent").empty());
}

TEST_F(PrivacySceneTest, EitherConsentAnswerClearsTheFlagReportsItAndEndsOnANewHome) {
    // The button to tap, and the argument notifyConsent must then receive.
    const std::pair<const char*, const char*> answers[] = {{"accept", "1"}, {"decline", "0"}};
    for (const auto& [button, reported] : answers) {
        SCOPED_TRACE(button);
        launch(options());
        // Set by hand because openPrivacy() goes around the prompt that would store it. Without it
        // there would be no flag for the answer to clear.
        store().setBoolForKey("show_terms", true);
        openPrivacy(false);
        tapNamed("terms_accept");
        // Drops the calls and sounds made on the way here, so the checks below see only what the
        // answer causes.
        host().takeCalls();
        takeSounds();
        tapNamed(button);

        // The default is true, so a missing key would fail too: the answer has to store false, not
        // just delete the key.
        EXPECT_FALSE(store().getBoolForKey("show_terms", true));
        EXPECT_EQ(callArgs("notifyConsent"), std::vector<std::vector<std::string>>{{reported}});
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"sounds/Click.mp3"});
        EXPECT_TRUE(onHome()) << screenClass();
        EXPECT_EQ(eng::Director::getInstance()->getSceneStackSize(), 1u);
        EXPECT_TRUE(webViews().empty()) << "the page went with the screen";
        EXPECT_EQ(ZGame::getInstance()->gameStarted, 0) << "the terms screen sets no start flag";

        // The answer reaches the disk within the deferred flush, so the next start does not ask again.
        advance(2.1);
        // Taken before the shutdown, because the next launch has a directory of its own. The hook
        // below captures the path by value and copies the old store into that directory before the
        // game starts.
        const std::string previous = dataDir();
        shutdown();
        Options o = options();
        o.beforeLaunch = [previous](const std::string& dir) {
            fs::copy_file(previous + "store.sqlite", dir + "store.sqlite");
        };
        launch(o);
        EXPECT_FALSE(store().getBoolForKey("show_terms", true));
    }
}

TEST_F(PrivacySceneTest, APromptDuringPlayPushesTheTermsOverThePuzzleAndHomeReplacesTheWholeStack) {
    runScene(GameScene::createScene());
    // The splash sets this flag on its way home, and this test skips the splash. With the flag at
    // 0 a prompt waits for the splash to hand over, as LaunchRoads shows.
    ZGame::getInstance()->gameStarted = 1;
    handleShowConsent();
    // The push takes effect on the next frame, so the terms screen is not yet running right after
    // the callback.
    frames(1);
    auto* director = eng::Director::getInstance();
    ASSERT_TRUE(privacy());
    EXPECT_FALSE(privacy()->isConsentPage());
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    // Read with a default of false, so only a stored true passes. This is what makes the next
    // launch ask again if the game closes unanswered.
    EXPECT_TRUE(store().getBoolForKey("show_terms", false));

    tapNamed("terms_accept");
    tapNamed("accept");
    EXPECT_TRUE(onHome()) << screenClass();
    EXPECT_EQ(director->getSceneStackSize(), 1u) << "the puzzle screen below is released";
    EXPECT_EQ(callArgs("notifyConsent"), std::vector<std::vector<std::string>>{{"1"}});
}

TEST_F(PrivacySceneTest, AnHttpLinkOpensOutsideAndThePageStays) {
    struct Link {
        const char* url;
        bool opened;
    };
    // The opener refuses what is not a well-formed web link, whatever the page hands over.
    const Link links[] = {{"http://example.com/partners/one", true},
                          {"HTTP://example.com/support", true},
                          {"http:example.com", false},
                          {"http://bad link", false}};
    for (bool consentPage : {false, true}) {
        SCOPED_TRACE(consentPage ? "consent page" : "terms page");
        // A new launch for each page, because the opener's list is compared whole and must start
        // empty.
        launch(options());
        PrivacyScene* screen = openPrivacy(consentPage);
        ASSERT_EQ(webViews().size(), 1u);
        eng::FakeWebView* web = webViews().front();
        const std::string page = web->currentUrl();
        std::vector<std::string> expected;
        for (const Link& link : links) {
            // True is expected for the refused links as well: the opener's refusal must not let
            // the page move to them.
            EXPECT_TRUE(web->navigate(link.url)) << link.url;
            if (link.opened) expected.push_back(link.url);
        }
        frames(1);
        EXPECT_EQ(urlOpener().opened(), expected);
        EXPECT_EQ(web->currentUrl(), page);
        // One load in all: the page was neither left nor loaded again.
        EXPECT_EQ(web->loadedUrls().size(), 1u);
        EXPECT_EQ(privacy(), screen);
        EXPECT_EQ(screen->isConsentPage(), consentPage);
    }
}

TEST_F(PrivacySceneTest, TheBackKeyDoesNothingOnEitherPage) {
    for (bool consentPage : {false, true}) {
        SCOPED_TRACE(consentPage ? "consent page" : "terms page");
        PrivacyScene* screen = openPrivacy(consentPage);
        host().takeCalls();
        pressBack();
        // Two frames, so that a scene change asked for by the key would have taken effect before
        // the checks.
        frames(2);
        EXPECT_EQ(privacy(), screen);
        EXPECT_EQ(screen->isConsentPage(), consentPage);
        // The key must not reach the host either, nor bring up the notice that declining shows.
        EXPECT_TRUE(host().takeCalls().empty());
        EXPECT_TRUE(messageBox().shown().empty());
    }
}

TEST_F(PrivacySceneTest, ThePageShowsOnlyWhileItsScreenRuns) {
    // Made for a push that takes effect next frame: the page must not show over the screen still running.
    auto* director = eng::Director::getInstance();
    director->pushScene(PrivacyScene::createScene(false));
    // The view exists as soon as the scene is created, a frame before its screen runs, so it has
    // to start hidden.
    ASSERT_EQ(webViews().size(), 1u);
    eng::FakeWebView* web = webViews().front();
    EXPECT_FALSE(web->isVisible());
    frames(1);
    PrivacyScene* screen = privacy();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(web->isVisible());
    // Covering the screen keeps it and its view alive. The same pointer is used again below, and
    // the view must only hide and come back.
    director->pushScene(GameScene::createScene());
    frames(1);
    EXPECT_FALSE(web->isVisible());
    director->popScene();
    frames(1);
    EXPECT_TRUE(web->isVisible());
    // The consent page's view, built while the screen runs, is shown at once.
    tapNamed("terms_accept");
    // Fetched anew, since the earlier pointer belongs to the view of the terms page, which is gone
    // by now.
    EXPECT_TRUE(webViews().front()->isVisible());
}
