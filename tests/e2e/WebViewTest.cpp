// The web view of the real binary, drawn by the HTML renderer: the demo's web page button opens the
// more-apps page in a full-screen view, and the game's own more-apps screen shows it too.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "PicturoProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using rapidjson::Document;

namespace {

// Each check guards the next one: a reply that did not parse, is no object or has no boolean ok
// gives false before GetBool is reached.
bool isOk(const Document& d) {
    return !d.HasParseError() && d.IsObject() && d.HasMember("ok") && d["ok"].IsBool() && d["ok"].GetBool();
}

// Gives an empty string when there is no error entry, so a command that succeeded by mistake shows
// up as a mismatch with the expected message.
std::string errorOf(const Document& d) {
    return !d.HasParseError() && d.IsObject() && d.HasMember("error") ? d["error"].GetString() : "";
}

// The size is compared first because the subtraction is unsigned: with a tail longer than s it
// would wrap round to a huge offset.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The colour of a screenshot's pixel (origin top-left).
SDL_Color pixel(SDL_Surface* png, int x, int y) {
    // Converted so that the four bytes of a pixel are red, green, blue and alpha in memory,
    // whatever format the PNG was loaded in and on either byte order.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
    // Stays all zero when the conversion fails, which matches none of the colours the tests
    // expect.
    SDL_Color c{};
    if (rgba) {
        // Rows are stepped by pitch, not by width times 4, as SDL may pad them. Pixel (1000, 20)
        // lies 20 * pitch + 4000 bytes in. x and y must be inside the image, since nothing checks
        // them here.
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        c = SDL_Color{p[0], p[1], p[2], p[3]};
        // Frees only the converted copy; the caller still owns png.
        SDL_FreeSurface(rgba);
    }
    return c;
}

// Gives each test its own game process in demo mode and its own data directory, so no test sees
// the views or files of another.
class WebViewSession : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "picturo-e2e-web-XXXXXX").string();
        // mkdtemp replaces the X characters inside pattern itself, which is why m_data is taken
        // from it only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_data = pattern;
        m_proc = std::make_unique<PicturoProcess>(
            std::vector<std::string>{"--headless", "--demo", "--frame", "1080x1920", "--data", m_data});
        ASSERT_TRUE(m_proc->started());
    }
    void TearDown() override {
        // Printed while the process object still exists, since the log is read through it.
        if (HasFailure() && m_proc) std::fprintf(stderr, "--- picturo log ---\n%s\n", m_proc->log().c_str());
        // The process goes before its data directory, so it cannot be using files that are being
        // removed.
        m_proc.reset();
        std::error_code ec;
        // With the error code the removal reports a failure without throwing out of the teardown.
        fs::remove_all(m_data, ec);
    }
    Document cmd(const std::string& line) { return m_proc->command(line); }
    // A failed ASSERT in here returns from this helper only, so the calling test goes on and its
    // own checks fail as well.
    void openPage() {
        ASSERT_TRUE(isOk(cmd("tapnode name=web_button")));
        // Runs the game on for a moment after the tap, so that the view is up before a test asks
        // for it.
        ASSERT_TRUE(isOk(cmd("advance 0.1")));
    }

    std::string m_data;
    std::unique_ptr<PicturoProcess> m_proc;
};

TEST_F(WebViewSession, ListsTheShownViewsWithAddressFrameAndTitle) {
    Document none = cmd("web");
    ASSERT_TRUE(isOk(none));
    EXPECT_EQ(none["views"].Size(), 0u);
    openPage();
    Document d = cmd("web");
    ASSERT_TRUE(isOk(d));
    ASSERT_EQ(d["views"].Size(), 1u);
    const auto& v = d["views"][0];
    EXPECT_TRUE(endsWith(v["url"].GetString(), "/index1.html")) << v["url"].GetString();
    EXPECT_STREQ(v["title"].GetString(), "More Apps");
    ASSERT_EQ(v["rect"].Size(), 4u);
    EXPECT_EQ(v["rect"][0].GetDouble(), 0);
    EXPECT_EQ(v["rect"][1].GetDouble(), 0);
    EXPECT_EQ(v["rect"][2].GetDouble(), 800);
    // The frame is in units of a scene 800 wide, not in pixels: a 1080x1920 window gives a height
    // of 800 * 1920 / 1080, about 1422.22, hence the tolerance.
    EXPECT_NEAR(v["rect"][3].GetDouble(), 800.0 * 1920 / 1080, 0.01);
}

TEST_F(WebViewSession, ScreenshotShowsThePageDrawnOverTheScene) {
    openPage();
    // Saved in the data directory, so the teardown removes it too.
    const std::string path = m_data + "/page.png";
    ASSERT_TRUE(isOk(cmd("screenshot " + path)));
    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr);
    // The page's white top bar, then its light blue background, where the demo is dark blue.
    const SDL_Color bar = pixel(png, 1000, 20), page = pixel(png, 540, 1700);
    // No channel exceeds 255, so the sum reaches 765 only when all three are full, that is for
    // pure white.
    EXPECT_EQ(bar.r + bar.g + bar.b, 3 * 255);
    EXPECT_EQ(page.r, 0xee);
    EXPECT_EQ(page.g, 0xf4);
    EXPECT_EQ(page.b, 0xfb);
    SDL_FreeSurface(png);
}

TEST_F(WebViewSession, ClickTapsTheLinkAndTheInterfaceSchemeReachesTheScreen) {
    openPage();
    Document get = cmd("web click GET");
    ASSERT_TRUE(isOk(get)) << errorOf(get);
    EXPECT_TRUE(get["claimed"].GetBool());
    // The link's address is the scheme quarvine: followed by the outside address; the log line
    // below shows that only the part after the scheme was opened.
    EXPECT_STREQ(get["href"].GetString(), "quarvine:https://example.com/apps/word-garden");
    EXPECT_NE(m_proc->log().find("opening https://example.com/apps/word-garden outside"), std::string::npos);
    EXPECT_EQ(errorOf(cmd("web click Not a link")), "web click: no link with the text 'Not a link'");
    // The page's back link closes the screen that shows it.
    ASSERT_TRUE(isOk(cmd("web click Back")));
    // The view is gone only after the game has run on, so the list and the scene are checked after
    // this step.
    ASSERT_TRUE(isOk(cmd("advance 0.1")));
    EXPECT_EQ(cmd("web")["views"].Size(), 0u);
    EXPECT_STREQ(cmd("info")["scene"].GetString(), "DemoLayer");
}

TEST_F(WebViewSession, MessageActsAsANavigationOfThePage) {
    // Asked before the page is opened, because the error needs a moment when no view is shown.
    EXPECT_EQ(errorOf(cmd("web message quarvine:back")), "web message: no web view is shown");
    openPage();
    // An address of the bundled host with no copy shows the unavailable page in the view.
    Document page = cmd("web");
    const std::string url = page["views"][0]["url"].GetString();
    // Swaps the last part of the address and keeps the rest: a page ending in /index1.html becomes
    // one ending in /no-such-page.html on the same host and in the same folder.
    const std::string missing = url.substr(0, url.rfind('/')) + "/no-such-page.html";
    ASSERT_TRUE(isOk(cmd("web message " + missing)));
    Document d = cmd("web");
    // The view keeps the address that was asked for; only the title tells that the unavailable
    // page is shown in its place.
    EXPECT_EQ(d["views"][0]["url"].GetString(), missing);
    EXPECT_STREQ(d["views"][0]["title"].GetString(), "Not available offline");
    ASSERT_TRUE(isOk(cmd("web message quarvine:back")));
    ASSERT_TRUE(isOk(cmd("advance 0.1")));
    EXPECT_EQ(cmd("web")["views"].Size(), 0u);
}

TEST_F(WebViewSession, MalformedWebCommandsChangeNothing) {
    openPage();
    // An unknown verb, two verbs without their argument, and one argument too many.
    for (const char* line : {"web foo", "web click", "web message", "web message a b"})
        EXPECT_FALSE(isOk(cmd(line))) << line;
    // The page opened above is still the only view, so none of the refused lines closed it or
    // opened another.
    EXPECT_EQ(cmd("web")["views"].Size(), 1u);
}

// The game's own more-apps screen, opened from home: its page is drawn by the HTML renderer and its
// "Back" link closes the screen.
TEST(MoreAppsWebView, TheHomeScreensMoreAppsPageRendersAndItsBackLinkCloses) {
    const TempDir dir("picturo-e2e-more");
    ASSERT_FALSE(dir.path().empty());
    const std::string data = dir.path();
    {
        // Started without --demo, so the game goes through its own launch to the home screen.
        PicturoProcess p({"--headless", "--frame", "1080x1920", "--data", data});
        ASSERT_TRUE(p.started());
        // Long enough for the launch to reach HomeScene, which the next check confirms before
        // anything is tapped.
        p.command("advance 3.4");
        ASSERT_EQ(p.screen(), "HomeScene") << p.log();
        ASSERT_TRUE(isOk(p.command("tapnode name=more_apps")));
        p.command("advance 0.1");
        ASSERT_EQ(p.screen(), "MoreAppsScene");
        Document web = p.command("web");
        ASSERT_TRUE(isOk(web));
        ASSERT_EQ(web["views"].Size(), 1u);
        const std::string url = web["views"][0]["url"].GetString();
        // Only this part is matched, because the address goes on with a query after app=.
        EXPECT_NE(url.find("/index1.html?app="), std::string::npos) << url;
        EXPECT_STREQ(web["views"][0]["title"].GetString(), "More Apps")
            << "the bundled page, not the unavailable one";
        const std::string shot = data + "/more-apps.png";
        ASSERT_TRUE(isOk(p.command("screenshot " + shot)));
        SDL_Surface* png = IMG_Load(shot.c_str());
        ASSERT_NE(png, nullptr);
        // The same point and colour as in the demo's screenshot test, so both ways in must draw
        // the same page background.
        const SDL_Color page = pixel(png, 540, 1700);
        EXPECT_EQ(page.r, 0xee);
        EXPECT_EQ(page.g, 0xf4);
        EXPECT_EQ(page.b, 0xfb);
        SDL_FreeSurface(png);
        // An app's button goes outside through the screen; the screen stays.
        ASSERT_TRUE(isOk(p.command("web click GET")));
        p.command("advance 0.1");
        EXPECT_EQ(p.screen(), "MoreAppsScene");
        ASSERT_TRUE(isOk(p.command("web click Back")));
        // Leaves time for the change back to the home screen before the scene and the views are
        // checked.
        p.command("advance 0.5");
        EXPECT_EQ(p.screen(), "HomeScene");
        EXPECT_EQ(p.command("web")["views"].Size(), 0u);
    }
}

}  // namespace
