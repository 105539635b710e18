// The terms and consent flow played through the real binary: the simulated desktop host's first-run
// prompt in a window (SDL's dummy driver), and a prompt during the splash headless.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PicturoProcess.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using rapidjson::Document;

namespace {

bool isOk(const Document& d) {
    return !d.HasParseError() && d.IsObject() && d.HasMember("ok") && d["ok"].IsBool() && d["ok"].GetBool();
}

std::string scene(PicturoProcess& p) {
    Document info = p.command("info");
    return isOk(info) ? info["scene"].GetString() : "";
}

const char* const kNotice =
    "If you do not comply with these new terms, we unfortunately cannot allow you to play the game.";

class ConsentFlow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
    TempDir m_dir;
    const std::string& m_data = m_dir.path();
};

TEST_F(ConsentFlow, TheDesktopHostsFirstRunPromptShowsTheTermsAndTheAnswerIsKept) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        PicturoProcess p({"--automation", "--frame", "1080x1920", "--data", m_data});
        ASSERT_TRUE(isOk(p.command("advance 3.2"))) << p.log();
        ASSERT_EQ(scene(p), "PrivacyScene") << p.log();

        ASSERT_TRUE(isOk(p.command("tapnode name=terms_decline")));
        Document messages = p.command("messages");
        ASSERT_TRUE(isOk(messages));
        ASSERT_EQ(messages["messages"].Size(), 1u);
        EXPECT_STREQ(messages["messages"][0]["title"].GetString(), "");
        EXPECT_STREQ(messages["messages"][0]["text"].GetString(), kNotice);
        // Shown in the window as a notice, which OK closes.
        Document notice = p.command("find name=desktop_overlay");
        ASSERT_EQ(notice["nodes"].Size(), 1u);
        ASSERT_TRUE(isOk(p.command("tapnode name=desktop_overlay_button_0")));
        EXPECT_EQ(p.command("find name=desktop_overlay")["nodes"].Size(), 0u);
        EXPECT_EQ(scene(p), "PrivacyScene");

        ASSERT_TRUE(isOk(p.command("tapnode name=terms_accept")));
        ASSERT_TRUE(isOk(p.command("tapnode name=accept")));
        ASSERT_TRUE(isOk(p.command("advance 0.1")));
        EXPECT_EQ(scene(p), "HomeScene");
        Document store = p.command("store");
        EXPECT_FALSE(store["store"]["show_terms"].GetBool());
        EXPECT_TRUE(store["store"]["consent_dialog_shown"].GetBool());
        EXPECT_TRUE(isOk(p.command("quit")));
        EXPECT_EQ(p.wait(), 0);
    }
    {
        // Asked once per data directory: the next start goes from the splash to home.
        PicturoProcess p({"--automation", "--frame", "1080x1920", "--data", m_data});
        ASSERT_TRUE(isOk(p.command("advance 3.2"))) << p.log();
        EXPECT_EQ(scene(p), "HomeScene");
        EXPECT_TRUE(isOk(p.command("quit")));
        EXPECT_EQ(p.wait(), 0);
    }
}

TEST_F(ConsentFlow, APromptDuringTheSplashHeadlessAndTheNoticesSinceTheLastCall) {
    PicturoProcess p({"--headless", "--frame", "1080x1920", "--data", m_data});
    ASSERT_TRUE(isOk(p.command("host consent")));
    ASSERT_TRUE(isOk(p.command("advance 3.2")));
    ASSERT_EQ(scene(p), "PrivacyScene") << p.log();
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(isOk(p.command("tapnode name=terms_decline")));
    Document messages = p.command("messages");
    ASSERT_EQ(messages["messages"].Size(), 2u);
    EXPECT_STREQ(messages["messages"][1]["text"].GetString(), kNotice);
    EXPECT_EQ(p.command("messages")["messages"].Size(), 0u);
    EXPECT_EQ(p.command("find name=desktop_overlay")["nodes"].Size(), 0u) << "headless only records";
    ASSERT_TRUE(isOk(p.command("tapnode name=terms_accept")));
    ASSERT_TRUE(isOk(p.command("tapnode name=decline")));
    ASSERT_TRUE(isOk(p.command("advance 0.1")));
    EXPECT_EQ(scene(p), "HomeScene");
    Document calls = p.command("calls");
    bool reported = false;
    for (const auto& c : calls["calls"].GetArray())
        if (std::string(c["method"].GetString()) == "notifyConsent") reported = c["args"][0].GetInt() == 0;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(isOk(p.command("quit")));
}

// The screenshot at `path` as RGBA32, or null.
std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> loadShot(const std::string& path) {
    SDL_Surface* png = IMG_Load(path.c_str());
    SDL_Surface* rgba = png ? SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (png) SDL_FreeSurface(png);
    return {rgba, SDL_FreeSurface};
}

const Uint8* rgbaAt(SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

// Declining the terms in the window shows the notice over the terms page, which stays drawn under the
// notice's dimming: each pixel of the page above the notice's panel is the same pixel as before,
// darkened (the text stays darker than the paper), not a blank page.
TEST_F(ConsentFlow, TheTermsPageStaysDrawnUnderTheNoticeOfDeclining) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    PicturoProcess p({"--automation", "--frame", "1080x1920", "--data", m_data});
    ASSERT_TRUE(isOk(p.command("advance 3.2"))) << p.log();
    ASSERT_EQ(scene(p), "PrivacyScene") << p.log();
    ASSERT_TRUE(isOk(p.command("advance 0.5")));
    const std::string before = m_data + "/before.png", after = m_data + "/after.png";
    ASSERT_TRUE(isOk(p.command("screenshot " + before)));
    ASSERT_TRUE(isOk(p.command("tapnode name=terms_decline")));
    ASSERT_EQ(p.command("find name=desktop_overlay")["nodes"].Size(), 1u);
    ASSERT_TRUE(isOk(p.command("screenshot " + after)));
    Document views = p.command("web");
    ASSERT_TRUE(isOk(views));
    EXPECT_EQ(views["views"].Size(), 1u) << "the page is still shown";

    auto a = loadShot(before), b = loadShot(after);
    ASSERT_TRUE(a && b);
    // The page's top part (y 300 to 600 of 1920: inside the web view, above the notice's panel).
    int ink = 0, checked = 0, wrong = 0;
    for (int y = 300; y < 600; y += 2)
        for (int x = 100; x < 980; x += 2) {
            const Uint8* was = rgbaAt(a.get(), x, y);
            const Uint8* is = rgbaAt(b.get(), x, y);
            ++checked;
            ink += was[0] < 160;
            for (int c = 0; c < 3; ++c) {
                // The notice's dimming: black at 200 of 255 over the pixel.
                const int expected = was[c] * 55 / 255;
                if (std::abs(is[c] - expected) > 4) ++wrong;
            }
        }
    ASSERT_GT(ink, 50) << "the page has text there to see";
    EXPECT_EQ(wrong, 0) << "of " << checked << " pixels";
    ASSERT_TRUE(isOk(p.command("tapnode name=desktop_overlay_button_0")));
    EXPECT_TRUE(isOk(p.command("quit")));
    EXPECT_EQ(p.wait(), 0);
}

}  // namespace
