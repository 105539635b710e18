/*
 * Runs the real puzzle screen on a small catalogue written to disk for the tests. The word list is
 * paired by index with picture folders from the built levels.json, and options() puts the
 * directory holding the result ahead of the other asset roots. A test then opens a puzzle by
 * index, lets its pictures arrive, and types the answer.
 */
#include "tests/play/PlayFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/scene/Scene.h"
#include "game/core/GameEvents.h"
#include "game/core/ZGame.h"
#include "game/framework/ZLabel.h"
#include "game/play/GameScene.h"
#include "game/play/Key.h"
#include "game/play/PaidHints.h"
#include "tests/support/ProcessTempDir.h"

namespace fs = std::filesystem;

// Tests open puzzles by position in this list, so new words go at the end; inserting one shifts
// the later indices.
const std::vector<std::string>& PlayFixture::fixtureWords() {
    static const std::vector<std::string> words = {
        "GAME",                   // 0
        "ICE CREAM",              // 1
        "A^B",                    // 2
        "ABCDEFGHIJ",             // 3: ten letters, one full row
        "pizza",                  // 4: lower case
        "ORANGE",                 // 5: six letters
        "ABCDEFGHIJKLMNOPQRSTU",  // 6: 21 letters
        "HELLO",                  // 7: a repeated letter
        "ABCDEFGHIJKLMNOPQRST",   // 8: 20 letters, no filler
        "MAGNIFYING GLASS",       // 9: two long rows
    };
    return words;
}

std::string PlayFixture::builtImageFolder(int k) {
    std::ifstream in(std::string(PICTURO_ASSETS_DIR) + "/levels.json");
    if (!in) return "";
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    // Each check guards the next, as rapidjson asserts on access to the wrong type. With 10
    // entries, k = 10 stops at the size test and gives "".
    if (!doc.IsArray() || static_cast<int>(doc.Size()) <= k || !doc[k].IsObject() || !doc[k].HasMember("i") ||
        !doc[k]["i"].IsString()) {
        return "";
    }
    return doc[k]["i"].GetString();
}

std::string PlayFixture::fixtureRoot() {
    static const std::string root = [] {
        // Static, so the directory outlives this lambda and stays for later tests in the process.
        static const ProcessTempDir made("picturo-play-fixture");
        const fs::path dir = made.path();
        std::ofstream out(dir / "levels.json");
        out << "[";
        const auto& words = fixtureWords();
        for (std::size_t k = 0; k < words.size(); ++k) {
            std::string folder = builtImageFolder(static_cast<int>(k));
            if (folder.empty()) folder = "none";
            // Words go in unescaped, so they must hold no quote or backslash.
            out << (k ? "," : "") << "{\"w\":\"" << words[k] << "\",\"i\":\"" << folder << "\"}";
        }
        out << "]";
        return dir.string();
    }();
    return root;
}

void PlayFixture::SetUp() {
    // Clearing after the base set-up would also drop whatever that had loaded.
    eng::SpriteFrameCache::destroyInstance();
    eng::TextureCache::destroyInstance();
    GameFixture::SetUp();
}

GameFixture::Options PlayFixture::options() const {
    Options o;
    if (useFixtureCatalogue()) o.assetRootsBefore = {fixtureRoot()};
    return o;
}

GameScene* PlayFixture::openPuzzle(int index) {
    // The screen before goes first: what it credits or advances on leaving must not land on this one.
    runScene(eng::Scene::create());
    ZGame::getInstance()->setIndex(index);
    // A puzzle opened afresh: hints paid for in an earlier case are not this one's.
    PaidHints::clear();
    runScene(GameScene::createScene());
    return screen();
}

void PlayFixture::solve() {
    // A failed assertion leaves only solve(); the caller runs on unless it checks
    // HasFatalFailure().
    ASSERT_TRUE(screen());
    ASSERT_TRUE(typeLetters(screen()->getAnswer())) << screen()->getAnswer();
    advance(Key::kFlightTime);
}

void PlayFixture::finishPictureLoads() {
    eng::TextureCache::getInstance()->waitForAsyncDecodes();
    // Waiting only completes the decodes; the frame hands the textures to the screen.
    frames(1);
}

int PlayFixture::checks() const {
    return static_cast<int>(std::count(events.begin(), events.end(), events::kCheckKeyStatus));
}
