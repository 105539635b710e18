#include "app/desktop/AssetCheck.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/resource/Texture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr eng::Size kFrame{1080, 1920};  // the w1600 definition

// A copy of what the check reads of the built assets, with `spoil` applied.
std::string spoiltCopy(const TempDir& root, const char* name,
                       const std::function<void(const fs::path&)>& spoil) {
    const fs::path built(PICTURO_ASSETS_DIR);
    const fs::path dir = fs::path(root.path()) / name;
    fs::create_directories(dir / "ttf");
    fs::copy_file(built / "levels.json", dir / "levels.json");
    for (const char* f : {"ttf/Roboto-Light.ttf", "ttf/Roboto-Bold.ttf"}) fs::copy_file(built / f, dir / f);
    fs::copy(built / "w1600", dir / "w1600");
    spoil(dir);
    return dir.string();
}

void write(const fs::path& file, const std::string& text) {
    std::ofstream(file) << text;
}

void cutShort(const fs::path& file) {
    fs::resize_file(file, fs::file_size(file) / 2);
}

// The parts are checked on several threads at once, each taking the next part when it is done: of two
// spoilt parts the one named is the first in the check's own order (the catalogue, the fonts, then the
// sheets as the splash loads them), however many threads there are and whichever finishes first.
TEST(AssetCheck, NamesTheFirstProblemInItsOrderOnAnyNumberOfThreads) {
    TempDir root;
    struct Case {
        const char* what;
        std::string dir;
        const char* named;
    };
    const Case cases[] = {
        {"a damaged catalogue and a sheet missing",
         spoiltCopy(root, "catalogue",
                    [](const fs::path& d) {
                        write(d / "levels.json", "[{");
                        fs::remove(d / "w1600/rgba4_pack1.webp");
                    }),
         "levels.json is damaged"},
        {"no fonts and the splash sheet cut short",
         spoiltCopy(root, "fonts",
                    [](const fs::path& d) {
                        fs::remove_all(d / "ttf");
                        cutShort(d / "w1600/splash-screen.webp");
                    }),
         "ttf/Roboto-Light.ttf is missing"},
        {"the last sheet's description and an earlier sheet's texture damaged",
         spoiltCopy(root, "sheets",
                    [](const fs::path& d) {
                        cutShort(d / "w1600/consent.plist");
                        cutShort(d / "w1600/rgba8_pack1.png");
                    }),
         "w1600/rgba8_pack1.png is damaged"},
        {"the splash sheet, checked second, and a later one damaged",
         spoiltCopy(root, "splash",
                    [](const fs::path& d) {
                        cutShort(d / "w1600/splash-screen.webp");
                        cutShort(d / "w1600/rgba4_pack1.webp");
                    }),
         "w1600/splash-screen.webp is damaged"},
    };
    for (const Case& c : cases) {
        for (unsigned threads : {0u, 1u, 3u, 8u}) {
            SCOPED_TRACE(std::string(c.what) + ", threads " + std::to_string(threads));
            AssetCheck check(c.dir, kFrame, threads);
            const std::string problem = check.problem();
            EXPECT_NE(problem.find(c.named), std::string::npos) << problem;
            EXPECT_NE(problem.find(c.dir), std::string::npos) << problem;
            EXPECT_TRUE(check.takeTextures().empty());
        }
        EXPECT_NE(AssetCheck::run(c.dir, kFrame).find(c.named), std::string::npos);
    }
}

// On usable assets every sheet's texture is handed over decoded, once, as the texture cache would
// decode it from the file the sheet names.
TEST(AssetCheck, HandsEverySheetsTextureOverOnceWhenTheAssetsAreUsable) {
    const std::string built(PICTURO_ASSETS_DIR);
    const char* const sheets[] = {"splash-screen.webp", "rgba4_pack1.webp", "rgba4_pack2.webp",
                                  "rgba8_pack1.png",    "rgba8_pack2.png",  "consent.png"};
    for (unsigned threads : {0u, 3u}) {
        SCOPED_TRACE(threads);
        AssetCheck check(built, kFrame, threads);
        EXPECT_TRUE(check.takeTextures().empty()) << "before the check has answered";
        ASSERT_EQ(check.problem(), "");
        const std::vector<AssetCheck::Decoded> textures = check.takeTextures();
        ASSERT_EQ(textures.size(), std::size(sheets));
        for (std::size_t i = 0; i < textures.size(); ++i) {
            SCOPED_TRACE(sheets[i]);
            EXPECT_EQ(textures[i].name, sheets[i]);
            std::ifstream in(built + "/w1600/" + sheets[i], std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string error;
            SDL_Surface* expected =
                eng::Texture::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), error);
            ASSERT_NE(expected, nullptr) << error;
            ASSERT_EQ(textures[i].surface->w, expected->w);
            ASSERT_EQ(textures[i].surface->h, expected->h);
            ASSERT_EQ(textures[i].surface->format->format, expected->format->format);
            EXPECT_EQ(std::memcmp(textures[i].surface->pixels, expected->pixels,
                                  static_cast<std::size_t>(expected->pitch) * expected->h),
                      0);
            SDL_FreeSurface(expected);
            SDL_FreeSurface(textures[i].surface);
        }
        EXPECT_TRUE(check.takeTextures().empty());
    }
    // Not taken: freed with the check.
    AssetCheck untaken(built, kFrame, 2);
    EXPECT_EQ(untaken.problem(), "");
}

}  // namespace
