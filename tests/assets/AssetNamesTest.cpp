// Every file the game asks for by name exists where the engine looks for it and decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/assets/AssetFiles.h"
#include "tests/assets/AssetNames.h"
#include "tests/assets/CodeNames.h"

namespace assets {
namespace {

namespace fs = std::filesystem;

class BuiltAssets : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The catalogue's presence alone stands for a
    // finished build here; its contents are not read.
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
        // The factor is pixels per design point: a 100 x 40 picture in w800 must be 200 x 80 in
        // w1600. The one name equal to kSamePixels keeps factor 1.
        const int factor = name == kSamePixels ? 1 : 2;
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
            // The texture is looked up under the listed name, in the same definition's folder as
            // the sheet, and its decoded size must agree with the size the sheet states.
            const auto texture = loadImage(assetRoot() / v.dir / s.texture);
            ASSERT_TRUE(texture) << s.texture << " does not decode";
            EXPECT_EQ(sheet->width, texture->width);
            EXPECT_EQ(sheet->height, texture->height);
            for (const auto& [name, r] : sheet->frames) {
                // A rotated frame lies on its side in the texture, so its sides swap: w 30, h 50
                // covers 50 x 30 pixels there.
                const int storedW = r.rotated ? r.h : r.w;
                const int storedH = r.rotated ? r.w : r.h;
                EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + storedW <= texture->width &&
                            r.y + storedH <= texture->height)
                    << name << " lies outside the texture";
                // A trimmed rectangle lies on whole pixels inside its picture, where the sprite puts it
                // (left edge at (W - w) / 2 + offset x, bottom edge at (H - h) / 2 + offset y, y up).
                EXPECT_FALSE(r.rotated) << name;
                // Dividing by 2.0 keeps half pixels visible. With source width 100, w 60 and
                // offset 5 the left edge is 20 + 5 = 25 and the right edge 85, which fits. With w
                // 61 and the same offset the left edge is 24.5 and fails; an offset of 5.5 would
                // bring it back to 25.
                const double left = (r.sourceW - r.w) / 2.0 + r.offsetX;
                const double bottom = (r.sourceH - r.h) / 2.0 + r.offsetY;
                EXPECT_TRUE(left == std::floor(left) && bottom == std::floor(bottom) && left >= 0 &&
                            bottom >= 0 && left + r.w <= r.sourceW && bottom + r.h <= r.sourceH)
                    << name << " is not placed on whole pixels of its " << r.sourceW << " x " << r.sourceH
                    << " picture";
                // Counts the pixels with any alpha at all; a single one is enough to pass.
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
        // Counts sheets, not occurrences: a sheet's frames are a map, so each sheet adds at most 1
        // to a name, and a count of 2 means two sheets carry it. It starts afresh for each
        // definition.
        std::map<std::string, int> seen;
        for (const SheetName& s : kSheets) {
            const auto sheet = loadSheet(assetRoot() / kVariants[vi].dir / s.plist);
            ASSERT_TRUE(sheet) << s.plist;
            for (const auto& [name, r] : sheet->frames) {
                ++seen[name];
                byVariant[vi][name] = r;
            }
            // Being in some sheet is not enough for these frames: the splash shows them before the
            // other sheets are loaded.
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
        // Must come before the lookups below, because operator[] would insert an all-zero frame
        // for a missing name.
        ASSERT_TRUE(byVariant[1].count(name)) << name;
        // Compares the untrimmed sizes, since the trimmed rectangles need not be in an exact 1 to
        // 2 ratio.
        EXPECT_EQ(byVariant[1][name].sourceW, small.sourceW * 2) << name;
        EXPECT_EQ(byVariant[1][name].sourceH, small.sourceH * 2) << name;
    }
}

TEST_F(BuiltAssets, SoundsAreShortMp3Files) {
    for (std::string_view name : kSounds) {
        const auto data = readFile(assetRoot() / name);
        ASSERT_TRUE(data) << name << " is missing";
        const auto audio = mp3AudioStart(*data);
        ASSERT_TRUE(audio) << name << " does not start with an MP3 frame";
        // Leaves out a leading ID3v2 tag, whose bytes would otherwise count as playing time.
        const size_t start = *audio;
        // 128 kbit/s constant bit rate: 16 000 bytes a second.
        const double seconds = static_cast<double>(data->size() - start) / 16000.0;
        // At this rate 0.02 s is 320 bytes, so a file with a tag and next to no audio fails.
        EXPECT_GT(seconds, 0.02) << name;
        if (name == "sounds/slot-spinning-wheel.mp3") {
            // It runs until the award stops every sound, after the roll's 4.27 to 4.54 s.
            EXPECT_GT(seconds, 4.6) << name << " ends before the roll stops";
            EXPECT_LT(seconds, 6.0) << name;
        } else {
            // 3 s is 48 000 bytes of audio.
            EXPECT_LT(seconds, 3.0) << name << " is too long for an effect";
        }
    }
}

TEST_F(BuiltAssets, FontsAreTrueTypeFiles) {
    for (std::string_view name : kFonts) {
        const auto data = readFile(assetRoot() / name);
        ASSERT_TRUE(data) << name;
        ASSERT_GT(data->size(), 10000u) << name;
        // The length 4 is needed because the literal starts with a zero byte: without it the
        // string would be built empty.
        EXPECT_EQ(data->substr(0, 4), std::string("\0\1\0\0", 4)) << name;
    }
    // The licence text and the credits are part of the build's output, so a build that drops them
    // fails here.
    EXPECT_TRUE(fs::exists(assetRoot() / "LICENSES" / "Roboto.txt"));
    EXPECT_TRUE(fs::exists(assetRoot() / "CREDITS.md"));
}

TEST_F(BuiltAssets, ParticleFilesNameADecodableTextureAndEmit) {
    for (std::string_view name : kParticles) {
        SCOPED_TRACE(std::string(name));
        const auto p = loadFlatPlist(assetRoot() / name);
        ASSERT_TRUE(p) << "missing or malformed";
        // A missing key reads as 0, so the checks for values above 0 below also demand that the
        // key is there. Text that is not a number makes std::stod throw, which fails the test.
        const auto num = [&](const char* key) { return p->count(key) ? std::stod(p->at(key)) : 0.0; };
        ASSERT_TRUE(p->count("textureFileName"));
        // The texture name is resolved from the asset root, not from the plist's own folder.
        EXPECT_TRUE(loadImage(assetRoot() / p->at("textureFileName")));
        EXPECT_GT(num("maxParticles"), 0);
        EXPECT_GT(num("particleLifespan"), 0);
        EXPECT_GT(num("emissionRate"), 0);
        // Only -1 is accepted among the values that are not positive; a missing duration reads as
        // 0 and fails.
        EXPECT_TRUE(num("duration") == -1 || num("duration") > 0);
        EXPECT_GT(num("startColorAlpha"), 0);
        EXPECT_GT(num("startParticleSize"), 0);
    }
}

TEST_F(BuiltAssets, WebPagesExist) {
    for (std::string_view name : kWebPages) {
        const auto page = readFile(assetRoot() / name);
        // Also guards the read after the loop, which dereferences web/index1.html without a check
        // of its own: that page is in kWebPages.
        ASSERT_TRUE(page) << name;
        EXPECT_NE(page->find("<html"), std::string::npos) << name;
    }
    // The more-apps page closes itself through the game's link scheme.
    EXPECT_NE(readFile(assetRoot() / "web/index1.html")->find("quarvine:back"), std::string::npos);
}

// The sample mixes real names with lookalikes. The quote in a character literal and the digit
// separator in 1'000 must not open a string, or the literals after them would be read wrongly.
TEST(CodeNames, ReadsTheQuotedNamesOfCodeAndNothingElse) {
    const std::string_view source = R"src(// "old-name.png" in a comment is not a use
#include "game/play/Key.h"
/* "also-old.png"
   over lines */ static constexpr const char* kFrame = "key-white.png";
auto a = Sprite::create("dir/bg 2.webp"); char q = '"'; int big = 1'000;
const char* url = "https://example.com/x.png"; const char* esc = "a\"b.png";
auto r = R"x("raw.png")x"; play("sounds/Click.mp3"); path = "images/" + id + ".webp";
load("../up.png"); load("/abs.png"); load("levels.json"); load("demo.PNG");
)src";
    std::vector<std::string> found;
    int keyLine = 0;
    for (const Literal& l : stringLiterals(source)) {
        if (looksLikeAssetName(l.text)) found.push_back(l.text);
        if (l.text == "key-white.png") keyLine = l.line;
    }
    // Order counts as well as content. Left out are names in comments, the include path, the URL,
    // the escaped and raw strings, the pieces of a name joined at run time, paths starting with
    // "../" or "/", and the upper-case extension.
    EXPECT_EQ(found, (std::vector<std::string>{"key-white.png", "dir/bg 2.webp", "sounds/Click.mp3",
                                               "levels.json"}));
    EXPECT_EQ(keyLine, 4);
}

// Every name the game's sources ask for resolves where the engine looks for it ("<variant>/" then
// the root) at both definitions, or, for a picture, is a frame of a sheet the code loads; and the
// file decodes as what its extension says.
TEST_F(BuiltAssets, EveryNameTheGameCodeUsesIsBuiltAndDecodes) {
    const fs::path source = PICTURO_SOURCE_DIR;
    ASSERT_TRUE(fs::is_directory(source / "game")) << source / "game";
    const std::vector<CodeName> used = assetNamesInSources(source / "game", source);
    // A scan that found nothing would pass anything: the game loads its sheets and sounds by name.
    ASSERT_FALSE(used.empty()) << "no asset names found under " << source / "game";

    // The definition's folder is tried first, so a file there hides one of the same name at the
    // root. A directory does not count as a match.
    const auto resolve = [](const Variant& v, const std::string& name) -> std::optional<fs::path> {
        for (const fs::path& p : {assetRoot() / v.dir / name, assetRoot() / name}) {
            if (fs::is_regular_file(p)) return p;
        }
        return std::nullopt;
    };
    // The name must be longer than the extension, so a bare ".png" does not match; case matters.
    const auto ends = [](const std::string& s, std::string_view ext) {
        return s.size() > ext.size() && s.compare(s.size() - ext.size(), ext.size(), ext) == 0;
    };

    // The frames of the sheets the code loads, per definition.
    std::map<std::string, FrameRect> frames[2];
    // This pass must finish before the names are checked, as a frame's name may come earlier in
    // the list than its sheet's. A plist that is not found is skipped here and reported by the
    // loop below; one that does not load as a sheet adds no frames.
    for (int vi = 0; vi < 2; ++vi) {
        for (const CodeName& u : used) {
            if (!ends(u.name, ".plist")) continue;
            const auto file = resolve(kVariants[vi], u.name);
            if (!file) continue;
            if (const auto sheet = loadSheet(*file))
                frames[vi].insert(sheet->frames.begin(), sheet->frames.end());
        }
    }

    for (const CodeName& u : used) {
        SCOPED_TRACE(u.name + " (" + u.where + ")");
        const bool picture = ends(u.name, ".png") || ends(u.name, ".webp");
        std::optional<Image> decoded[2];
        for (int vi = 0; vi < 2; ++vi) {
            const Variant& v = kVariants[vi];
            const auto file = resolve(v, u.name);
            if (!file) {
                // A frame has no file of its own, so its decoded slot stays empty and the size
                // comparison at the end is skipped.
                if (picture && frames[vi].count(u.name)) continue;
                ADD_FAILURE() << "not built for " << v.dir
                              << (picture ? ", nor a frame of a loaded sheet" : "");
                continue;
            }
            if (picture) {
                decoded[vi] = loadImage(*file);
                EXPECT_TRUE(decoded[vi]) << *file << " does not decode";
            } else if (ends(u.name, ".plist")) {
                // A sprite sheet lives per definition and names a texture beside it; a root plist
                // (a particle effect) is a flat dictionary.
                if (file->parent_path() == assetRoot() / v.dir) {
                    const auto sheet = loadSheet(*file);
                    ASSERT_TRUE(sheet) << *file << " is not a sprite sheet";
                    EXPECT_TRUE(loadImage(file->parent_path() / sheet->textureFileName))
                        << sheet->textureFileName << " does not decode";
                } else {
                    EXPECT_TRUE(loadFlatPlist(*file)) << *file << " is not a plist";
                }
            } else {
                const auto data = readFile(*file);
                // Emptiness is ruled out before front() is called below, which needs at least one
                // character.
                ASSERT_TRUE(data && !data->empty()) << *file << " is empty";
                if (ends(u.name, ".mp3")) {
                    EXPECT_TRUE(mp3AudioStart(*data)) << *file << " is not an MP3 file";
                } else if (ends(u.name, ".ttf")) {
                    EXPECT_EQ(data->substr(0, 4), std::string("\0\1\0\0", 4))
                        << *file << " is not a TrueType font";
                } else if (ends(u.name, ".json")) {
                    // Looks at the first byte only, so leading white space would fail too. The
                    // catalogue's tests parse levels.json in full.
                    EXPECT_TRUE(data->front() == '[' || data->front() == '{') << *file << " is not JSON";
                }
            }
        }
        // A picture of its own per definition has the same size in points at both.
        if (decoded[0] && decoded[1] &&
            resolve(kVariants[1], u.name)->parent_path() == assetRoot() / "w1600") {
            // Reached only when the second picture comes from w1600 itself. A picture kept at the
            // root resolves to the same file both times, and a 64 x 64 one would wrongly be
            // expected to measure 128 x 128.
            const int factor = u.name == kSamePixels ? 1 : 2;
            EXPECT_EQ(decoded[1]->width, decoded[0]->width * factor);
            EXPECT_EQ(decoded[1]->height, decoded[0]->height * factor);
        }
    }
}

}  // namespace
}  // namespace assets
