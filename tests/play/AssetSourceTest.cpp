// The game started on an asset root that is not a directory, as on the phone where the assets are
// packed inside the app: every read (catalogue, sheets, pictures, fonts) goes through the source.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/Log.h"
#include "engine/resource/AssetSource.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "tests/support/GameFixture.h"

namespace fs = std::filesystem;

namespace {

// The built assets copied into memory, so the game's own reads never reach the file system.
std::shared_ptr<eng::MemoryAssetSource> builtAssetsInMemory() {
    auto source = std::make_shared<eng::MemoryAssetSource>();
    const fs::path root = GameFixture::builtAssetsDir();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        source->add(fs::relative(entry.path(), root).generic_string(), bytes.str());
    }
    return source;
}

class AssetSourceGame : public GameFixture {
protected:
    void SetUp() override {
        if (builtAssetsDir().empty()) GTEST_SKIP() << "assets not built";
        source = builtAssetsInMemory();
        eng::setLogSink([this](eng::LogLevel level, const std::string& tag, const std::string& line) {
            if (level >= eng::LogLevel::Warn) warnings.push_back(tag + ": " + line);
        });
        GameFixture::SetUp();
    }
    void TearDown() override {
        GameFixture::TearDown();
        eng::setLogSink(nullptr);
    }
    Options options() const override {
        Options o;
        o.assetSource = source;
        return o;
    }
    std::shared_ptr<eng::MemoryAssetSource> source;
    std::vector<std::string> warnings;
};

TEST_F(AssetSourceGame, TheGameStartsAndDrawsFromAnInMemorySource) {
    advance(4.0);  // past any start-up screen, with the first pictures loaded
    EXPECT_GT(ZGame::getInstance()->getLevelCount(), 0) << "the catalogue was read from the source";
    EXPECT_FALSE(ZGame::getInstance()->getWord(0).empty());

    // Sheets, pictures and fonts all came through the source.
    EXPECT_GT(source->openCount(), 10);
    const auto textured = findNodes([](eng::Node* n) {
        auto* sprite = dynamic_cast<eng::Sprite*>(n);
        return sprite && sprite->getTexture() && isShown(n);
    });
    EXPECT_GT(textured.size(), 5u);
    const auto texts = findNodes([](eng::Node* n) {
        auto* label = dynamic_cast<ZLabel*>(n);
        return label && !label->getString().empty() && label->getContentSize().width > 0;
    });
    EXPECT_FALSE(texts.empty()) << "a label measured with a font read from the source";

    // Paths name the source, and nothing was missing or unreadable.
    EXPECT_EQ(eng::FileUtils::getInstance()->fullPathForFilename("levels.json"), "memory:levels.json");
    EXPECT_EQ(eng::FileUtils::getInstance()->fullPathForFilename("ttf/Roboto-Bold.ttf"),
              "memory:ttf/Roboto-Bold.ttf");
    for (const auto& w : warnings) {
        EXPECT_EQ(w.find("not found"), std::string::npos) << w;
        EXPECT_EQ(w.find("cannot"), std::string::npos) << w;
    }
}

}  // namespace
