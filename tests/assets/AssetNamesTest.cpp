// Every file the game asks for by name exists where the engine looks for it and decodes.
#include <gtest/gtest.h>

#include <set>

#include "tests/assets/AssetFiles.h"
#include "tests/assets/AssetNames.h"

namespace assets {
namespace {

namespace fs = std::filesystem;

class BuiltAssets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(assetRoot() / kCatalogue)) {
            FAIL() << "no built assets in " << assetRoot() << ": run scripts/build-assets";
        }
    }
};

TEST_F(BuiltAssets, TexturesExistInBothVariantsAtTwiceTheSize) {
    for (std::string_view name : kTextures) {
        const auto small = loadImage(assetRoot() / "w800" / name);
        const auto large = loadImage(assetRoot() / "w1600" / name);
        ASSERT_TRUE(small && large) << name << " is missing or does not decode";
        // The picture holder's texture keeps its pixel size; the game scales it by the
        // content scale factor itself.
        const int factor = name == "img-mask.png" ? 1 : 2;
        EXPECT_EQ(large->width, small->width * factor) << name;
        EXPECT_EQ(large->height, small->height * factor) << name;
    }
}

TEST_F(BuiltAssets, SheetsDescribeTheirTexturesInBothVariants) {
    for (const Variant& v : kVariants) {
        for (const SheetName& s : kSheets) {
            SCOPED_TRACE(std::string(v.dir) + "/" + std::string(s.plist));
            const auto sheet = loadSheet(assetRoot() / v.dir / s.plist);
            ASSERT_TRUE(sheet) << "missing or malformed";
            EXPECT_EQ(sheet->format, 2);
            EXPECT_EQ(sheet->textureFileName, s.texture);
            const auto texture = loadImage(assetRoot() / v.dir / s.texture);
            ASSERT_TRUE(texture) << s.texture << " does not decode";
            EXPECT_EQ(sheet->width, texture->width);
            EXPECT_EQ(sheet->height, texture->height);
            for (const auto& [name, r] : sheet->frames) {
                const int storedW = r.rotated ? r.h : r.w;
                const int storedH = r.rotated ? r.w : r.h;
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + storedW <= texture->width &&
                            r.y + storedH <= texture->height)
                    << name << " lies outside the texture";
                EXPECT_EQ(r.w, r.sourceW) << name;
                EXPECT_EQ(r.h, r.sourceH) << name;
                int opaque = 0;
                for (int y = r.y; y < r.y + storedH; ++y) {
                    for (int x = r.x; x < r.x + storedW; ++x) opaque += texture->alpha(x, y) > 0;
                }
                EXPECT_GT(opaque, 0) << name << " is empty";
            }
        }
    }
}

TEST_F(BuiltAssets, EveryFrameTheGameUsesIsInExactlyOneSheetPerVariant) {
    std::map<std::string, FrameRect> byVariant[2];
    for (int vi = 0; vi < 2; ++vi) {
        std::map<std::string, int> seen;
        for (const SheetName& s : kSheets) {
            const auto sheet = loadSheet(assetRoot() / kVariants[vi].dir / s.plist);
            ASSERT_TRUE(sheet) << s.plist;
            for (const auto& [name, r] : sheet->frames) {
                ++seen[name];
                byVariant[vi][name] = r;
            }
            if (s.plist == "splash-screen.plist") {
                for (std::string_view f : kSplashFrames)
                    EXPECT_TRUE(sheet->frames.count(std::string(f))) << f;
            }
        }
        for (const auto& [name, count] : seen)
            EXPECT_EQ(count, 1) << name << " would be ambiguous in the frame cache";
        for (std::string_view f : kFrames)
            EXPECT_TRUE(seen.count(std::string(f))) << kVariants[vi].dir << ": " << f;
    }
    // The same design-point size at both definitions.
    for (const auto& [name, small] : byVariant[0]) {
        ASSERT_TRUE(byVariant[1].count(name)) << name;
        EXPECT_EQ(byVariant[1][name].w, small.w * 2) << name;
        EXPECT_EQ(byVariant[1][name].h, small.h * 2) << name;
    }
}

// MPEG audio frame header: sync, MPEG-1 layer III, 44.1 kHz.
bool isMp3Frame(const std::string& d, size_t at) {
    if (at + 4 > d.size()) return false;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(d[at + i]); };
    return b(0) == 0xff && (b(1) & 0xfe) == 0xfa && ((b(2) >> 2) & 3) == 0;
}

TEST_F(BuiltAssets, SoundsAreShortMp3Files) {
    for (std::string_view name : kSounds) {
        const auto data = readFile(assetRoot() / name);
        ASSERT_TRUE(data) << name << " is missing";
        size_t start = 0;
        if (data->compare(0, 3, "ID3") == 0 && data->size() > 10) {
            const auto sz = [&](int i) {
                return static_cast<size_t>(static_cast<unsigned char>((*data)[6 + i]) & 0x7f);
            };
            start = 10 + ((sz(0) << 21) | (sz(1) << 14) | (sz(2) << 7) | sz(3));
        }
        EXPECT_TRUE(isMp3Frame(*data, start)) << name << " does not start with an MP3 frame";
        // 128 kbit/s constant bit rate: 16 000 bytes a second.
        const double seconds = static_cast<double>(data->size() - start) / 16000.0;
        EXPECT_GT(seconds, 0.02) << name;
        if (name == "sounds/slot-spinning-wheel.mp3") {
            // It runs until the award stops every sound, after the roll's 4.27 to 4.54 s.
            EXPECT_GT(seconds, 4.6) << name << " ends before the roll stops";
            EXPECT_LT(seconds, 6.0) << name;
        } else {
            EXPECT_LT(seconds, 3.0) << name << " is too long for an effect";
        }
    }
}

TEST_F(BuiltAssets, FontsAreTrueTypeFiles) {
    for (std::string_view name : kFonts) {
        const auto data = readFile(assetRoot() / name);
        ASSERT_TRUE(data) << name;
        ASSERT_GT(data->size(), 10000u) << name;
        EXPECT_EQ(data->substr(0, 4), std::string("\0\1\0\0", 4)) << name;
    }
    EXPECT_TRUE(fs::exists(assetRoot() / "LICENSES" / "Roboto.txt"));
    EXPECT_TRUE(fs::exists(assetRoot() / "CREDITS.md"));
}

TEST_F(BuiltAssets, ParticleFilesNameADecodableTextureAndEmit) {
    for (std::string_view name : kParticles) {
        SCOPED_TRACE(std::string(name));
        const auto p = loadFlatPlist(assetRoot() / name);
        ASSERT_TRUE(p) << "missing or malformed";
        const auto num = [&](const char* key) { return p->count(key) ? std::stod(p->at(key)) : 0.0; };
        ASSERT_TRUE(p->count("textureFileName"));
        EXPECT_TRUE(loadImage(assetRoot() / p->at("textureFileName")));
        EXPECT_GT(num("maxParticles"), 0);
        EXPECT_GT(num("particleLifespan"), 0);
        EXPECT_GT(num("emissionRate"), 0);
        EXPECT_TRUE(num("duration") == -1 || num("duration") > 0);
        EXPECT_GT(num("startColorAlpha"), 0);
        EXPECT_GT(num("startParticleSize"), 0);
    }
}

TEST_F(BuiltAssets, WebPagesExist) {
    for (std::string_view name : kWebPages) {
        const auto page = readFile(assetRoot() / name);
        ASSERT_TRUE(page) << name;
        EXPECT_NE(page->find("<html"), std::string::npos) << name;
    }
    // The more-apps page closes itself through the game's link scheme.
    EXPECT_NE(readFile(assetRoot() / "web/index1.html")->find("quarvine:back"), std::string::npos);
}

}  // namespace
}  // namespace assets
