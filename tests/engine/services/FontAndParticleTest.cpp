/*
 * Tests FontCache and ParticleDescription, which both find their files through the search paths
 * each fixture sets in FileUtils. The font tests mostly compare measurements with one another, so
 * they do not depend on exact glyph widths, and then hold a rendered surface against its measured
 * size. The particle tests load property lists from fixtures and from strings, and check the
 * values read, what replaces an unusable value, and that a failure is logged once. Both fixtures
 * destroy the shared instances afterwards, so cached fonts and search paths do not reach the next
 * test.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ServicesTestSupport.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/ParticleDescription.h"

namespace eng {
namespace {

using test::LogCapture;

// The system's Roboto package stands in for the game's font assets.
constexpr const char* kFontRoot = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF";

class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::string(kFontRoot) + "/Roboto-Light.ttf")) {
            // The skip leaves SetUp at once and the test body is not run, but TearDown still is,
            // so destroyInstance must cope with a cache that was never used.
            GTEST_SKIP() << "Roboto is not installed";
        }
        FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR, kFontRoot});
    }
    void TearDown() override {
        FontCache::destroyInstance();
        FileUtils::destroyInstance();
    }
};

TEST_F(FontCacheTest, OneFontPerPathAndSizeWithMultiLineMeasurement) {
    FontCache* fonts = FontCache::getInstance();
    TTF_Font* light = fonts->getFont("Roboto-Light.ttf", 24);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(fonts->getFont("Roboto-Light.ttf", 24), light);
    TTF_Font* big = fonts->getFont("Roboto-Light.ttf", 48);
    TTF_Font* bold = fonts->getFont("Roboto-Bold.ttf", 24);
    ASSERT_TRUE(big && bold);
    EXPECT_NE(big, light);
    // Light at 24, light at 48 and bold at 24; the repeated request for light at 24 added nothing.
    EXPECT_EQ(fonts->openFontCount(), 3u);

    // The width of a text is that of its widest line, and its height is the number of lines times
    // the line height. So a second equal line doubles only the height, and a longer second line
    // also widens the result.
    const Size one = FontCache::measureText(light, "COINS");
    const Size two = FontCache::measureText(light, "COINS\nCOINS");
    const Size wider = FontCache::measureText(light, "COINS\nCOINS COINS");
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(one.height, FontCache::lineHeight(light));
    EXPECT_EQ(two.width, one.width);
    EXPECT_EQ(two.height, 2 * one.height);
    EXPECT_GT(wider.width, one.width);
    EXPECT_GT(FontCache::measureText(big, "COINS").width, one.width);
    EXPECT_GT(FontCache::measureText(bold, "COINS").width, one.width);
    EXPECT_EQ(FontCache::measureText(light, ""), Size::ZERO);

    // The surface belongs to the caller, who frees it below.
    SDL_Surface* s = FontCache::renderText(light, "A\nWWW", Color4B(255, 255, 255, 255));
    ASSERT_NE(s, nullptr);
    const Size m = FontCache::measureText(light, "A\nWWW");
    EXPECT_EQ(s->w, static_cast<int>(m.width));
    EXPECT_EQ(s->h, static_cast<int>(m.height));
    // RGBA32 names the byte order in memory on every platform, so alpha is the fourth byte of a
    // pixel, which alphaAt relies on.
    EXPECT_EQ(s->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGBA32));
    // The centred first line leaves the left edge of its row transparent; some glyph pixel is opaque.
    const auto alphaAt = [&](int x, int y) {
        // Rows are pitch bytes apart, which can be more than four times the width.
        return static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
    };
    int opaque = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) opaque += alphaAt(x, y) > 128;
    EXPECT_GT(opaque, 0);
    // The upper half is the row of the single A. It is narrower than WWW, which sets the surface's
    // width, so centring keeps column 0 empty there.
    for (int y = 0; y < s->h / 2; ++y) EXPECT_EQ(alphaAt(0, y), 0) << y;
    SDL_FreeSurface(s);
}

TEST_F(FontCacheTest, MissingOrBrokenFontsAreNullAndLoggedOnce) {
    FontCache* fonts = FontCache::getInstance();
    LogCapture log;
    // Three different failures asked for twice give three lines: a missing file, a file that is no
    // font, and size 0 for a font that does exist.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(fonts->getFont("ttf/Missing.ttf", 20), nullptr);
        EXPECT_EQ(fonts->getFont("red.png", 20), nullptr);
        EXPECT_EQ(fonts->getFont("Roboto-Light.ttf", 0), nullptr);
    }
    EXPECT_EQ(log.size(), 3u);
    // A null from getFont can be passed straight on: it measures as zero and renders to null.
    EXPECT_EQ(FontCache::measureText(nullptr, "x"), Size::ZERO);
    EXPECT_EQ(FontCache::renderText(nullptr, "x", Color4B()), nullptr);
}

class ParticleDescriptionTest : public ::testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR}); }
    void TearDown() override { FileUtils::destroyInstance(); }
};

TEST_F(ParticleDescriptionTest, ReadsEveryKey) {
    ParticleDescription d;
    ASSERT_TRUE(ParticleDescription::load("particles/confetti.plist", d));
    EXPECT_EQ(d.maxParticles, 40);
    EXPECT_EQ(d.duration, -1);
    EXPECT_EQ(d.emissionRate, 20);  // not given: 40 particles / 2 s
    EXPECT_EQ(d.particleLifespan, 2);
    EXPECT_EQ(d.particleLifespanVariance, 0.5f);
    EXPECT_EQ(d.angle, 90);
    EXPECT_EQ(d.angleVariance, 30);
    EXPECT_EQ(d.speed, 200);
    EXPECT_EQ(d.speedVariance, 50);
    EXPECT_EQ(d.gravity, Vec2(0, -300));
    EXPECT_EQ(d.sourcePositionVariance, Vec2(100, 4));
    EXPECT_EQ(d.startParticleSize, 12);
    EXPECT_EQ(d.startParticleSizeVariance, 3);
    EXPECT_EQ(d.finishParticleSize, 6);
    EXPECT_EQ(d.finishParticleSizeVariance, 1);
    EXPECT_EQ(d.rotationStart, 0);
    EXPECT_EQ(d.rotationStartVariance, 180);
    EXPECT_EQ(d.rotationEnd, 360);
    EXPECT_EQ(d.rotationEndVariance, 90);
    // The extra parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ(d.startColor, (ParticleDescription::Color{1, 0.8f, 0.2f, 1}));
    EXPECT_EQ(d.startColorVariance, (ParticleDescription::Color{0.1f, 0.2f, 0.3f, 0}));
    EXPECT_EQ(d.finishColor, (ParticleDescription::Color{0.5f, 0.4f, 0.3f, 0}));
    EXPECT_EQ(d.finishColorVariance, (ParticleDescription::Color{0.05f, 0.06f, 0.07f, 0.08f}));
    EXPECT_EQ(d.textureFileName, "particles/confetti.png");
    EXPECT_TRUE(d.blendAdditive);
}

TEST_F(ParticleDescriptionTest, DefaultsAndBadValues) {
    LogCapture log;
    ParticleDescription d;
    // One unusable value does not make the load fail; it costs a log line and leaves that key at
    // its default.
    ASSERT_TRUE(ParticleDescription::load("particles/minimal.plist", d));
    EXPECT_EQ(d.maxParticles, 100);
    EXPECT_EQ(d.emissionRate, 25);  // 100 / 4 s
    EXPECT_EQ(d.speed, 0);          // "fast" is not a number
    EXPECT_EQ(log.countContaining("\"speed\""), 1u);
    EXPECT_FALSE(d.blendAdditive);
    EXPECT_EQ(d.startColor, ParticleDescription::Color{});

    std::string error;
    ASSERT_TRUE(ParticleDescription::parse(
        "<plist><dict><key>maxParticles</key><integer>-5</integer></dict></plist>", d, error));
    // A negative count becomes 0.
    EXPECT_EQ(d.maxParticles, 0);
    EXPECT_EQ(d.emissionRate, 0);  // no lifespan: nothing to keep alive

    // The pool is reserved up front: an absurd size is capped, not allocated (or overflowed).
    for (const char* big : {"<real>1e9</real>", "<real>1e30</real>", "<integer>99999999999</integer>"}) {
        log.clear();
        // Each case gets a name of its own, which its log line must contain, so a failure points
        // to the value that caused it.
        const std::string name = std::string("big ") + big;
        ASSERT_TRUE(ParticleDescription::parse(
            std::string("<plist><dict><key>maxParticles</key>") + big + "</dict></plist>", d, error, name))
            << big;
        EXPECT_EQ(d.maxParticles, 10000) << big;
        EXPECT_EQ(log.countContaining(name), 1u) << big;
    }

    // A value that is no finite float keeps that key's default, logged once; the other keys load.
    for (const char* bad :
         {"<real>nan</real>", "<real>-inf</real>", "<real>1e999</real>", "<real>1e300</real>",
          "<integer>nan</integer>", "<string>1e999</string>", "<real></real>"}) {
        log.clear();
        const std::string name = std::string("bad ") + bad;
        ASSERT_TRUE(ParticleDescription::parse(std::string("<plist><dict><key>speed</key>") + bad +
                                                   "<key>angle</key><real>45</real></dict></plist>",
                                               d, error, name))
            << bad << ": " << error;
        EXPECT_EQ(d.speed, 0) << bad;
        // The angle comes after the bad speed, so 45 shows that reading went on past it.
        EXPECT_EQ(d.angle, 45) << bad;
        EXPECT_EQ(log.countContaining(name), 1u) << bad;
    }

    for (const char* name : {"particles/broken.plist", "particles/none.plist", "sheets/tiny.png"}) {
        log.clear();
        ParticleDescription untouched;
        // A marker value: a failed load must leave the caller's description as it was.
        untouched.maxParticles = 7;
        EXPECT_FALSE(ParticleDescription::load(name, untouched)) << name;
        // The second call fails again but must not log again, hence the count of 1 below.
        EXPECT_FALSE(ParticleDescription::load(name, untouched)) << name;
        EXPECT_EQ(untouched.maxParticles, 7);
        EXPECT_EQ(log.countContaining(name), 1u) << name;
    }
}

}  // namespace
}  // namespace eng
