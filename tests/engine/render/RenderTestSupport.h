/*
 * Gives the render tests a fixture that starts from fresh engine singletons, plus helpers that
 * build textures, compare colours and find a font. SetUp clears what an earlier test left, then
 * sets frame, scale, search path and log sink; TearDown undoes this and compares the count of live
 * Ref objects. The helpers work on whichever singletons exist when they are called, so useRoboto
 * has to run after SetUp, which replaces FileUtils and its search paths. A derived fixture
 * therefore calls RenderTest::SetUp before its own steps.
 */
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/FontCache.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/Texture.h"
#include "engine/resource/TextureCache.h"

namespace rendertest {

// A fresh Director (design = frame = 100 × 100 unless a test says otherwise) and fresh caches; no Ref may
// outlive the test.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset();
        // Taken after the reset, so objects that outlive the singletons and the pool for other
        // reasons are not blamed on this test.
        m_baseline = eng::Ref::liveCount();
        eng::Director::getInstance()->setFrameSize({100, 100});
        eng::Director::getInstance()->setDesignResolutionSize(100, 100);
        eng::Director::getInstance()->setContentScaleFactor(1);
        eng::FileUtils::getInstance()->setSearchPaths({PICTURO_FIXTURES_DIR});
        eng::resetLogOnce();
        eng::setLogSink([this](eng::LogLevel level, const std::string& tag, const std::string& line) {
            if (level >= eng::LogLevel::Warn) m_warnings.push_back(tag + ": " + line);
        });
    }
    // Warnings and errors logged so far that mention `what`.
    int warningsAbout(const std::string& what) const {
        int n = 0;
        // Each comparison adds 0 or 1, so a line that mentions the text twice still counts once.
        for (const auto& w : m_warnings) n += w.find(what) != std::string::npos;
        return n;
    }
    std::vector<std::string> m_warnings;
    void TearDown() override {
        // The sink captures this fixture, so it has to go before the fixture does; lines logged by
        // the reset below are no longer collected.
        eng::setLogSink({});
        reset();
        // Equality also catches a count that fell below the baseline.
        EXPECT_EQ(eng::Ref::liveCount(), m_baseline) << "Ref objects leaked";
    }
    static void reset() {
        eng::Director::destroyInstance();
        eng::SpriteFrameCache::destroyInstance();
        eng::TextureCache::destroyInstance();
        eng::FontCache::destroyInstance();
        eng::FileUtils::destroyInstance();
        // Drained last, so objects autoreleased while the singletons go down are freed before
        // TearDown reads liveCount.
        eng::AutoreleasePool::current().drain();
    }

private:
    std::size_t m_baseline = 0;
};

// A texture made in code, each pixel from `colourAt(x, y)` (origin top-left); autoreleased.
inline eng::Texture* makeTexture(int w, int h, const std::function<eng::Color4B(int, int)>& colourAt,
                                 const std::string& name = "") {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const eng::Color4B c = colourAt(x, y);
            // The pitch is in bytes and may be larger than w * 4, so rows are stepped by it.
            auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
            const uint32_t px = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
            std::memcpy(row + x * 4, &px, 4);
        }
    return eng::Texture::createWithSurface(s, name);
}

inline eng::Texture* solidTexture(int w, int h, eng::Color4B c, const std::string& name = "") {
    return makeTexture(
        w, h, [c](int, int) { return c; }, name);
}

// Channel-wise comparison with a tolerance, printing both colours.
inline testing::AssertionResult colourNear(eng::Color4B got, eng::Color4B want, int tol = 3) {
    auto d = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol &&
        d(got.a, want.a) <= tol)
        return testing::AssertionSuccess();
    // The casts make the stream print numbers; a uint8_t would come out as a character.
    return testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                       << "," << int(got.a) << ") want (" << int(want.r) << "," << int(want.g)
                                       << "," << int(want.b) << "," << int(want.a) << ")";
}

inline const eng::Color4B kBlack{0, 0, 0, 255};
inline const eng::Color4B kWhite{255, 255, 255, 255};
inline const eng::Color4B kRed{255, 0, 0, 255};
inline const eng::Color4B kGreen{0, 255, 0, 255};
inline const eng::Color4B kBlue{0, 0, 255, 255};

// Makes a Roboto face findable and returns its asset name: the built assets' copy if present, else the
// system package's file.
inline std::string useRoboto(const std::string& face = "Roboto-Light.ttf") {
    const std::string built = std::string(PICTURO_ASSETS_DIR) + "/ttf/" + face;
    if (FILE* f = std::fopen(built.c_str(), "rb")) {
        std::fclose(f);
        // The returned name is relative to this added path, so it only resolves while this
        // FileUtils instance lives.
        eng::FileUtils::getInstance()->addSearchPath(PICTURO_ASSETS_DIR);
        return "ttf/" + face;
    }
    eng::FileUtils::getInstance()->addSearchPath("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF");
    return face;
}

}  // namespace rendertest
