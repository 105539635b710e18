/*
 * Builds the isolated world one game test runs in and takes it down again: a temporary directory
 * tree, with the file lookup, key-value store, audio backend and host pointed at it. SetUp must
 * run first, because the helpers use the paths and the audio pointer it sets. The time helpers
 * step the Director by hand at a fixed rate. committed() reads the store file over its own SQLite
 * connection, so it sees what is on disk and not what the open store still holds.
 */
#include "GameTestEnv.h"

#include <sqlite3.h>
#include <unistd.h>

#include <fstream>

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "game/core/ZGame.h"
#include "game/host/Host.h"

namespace fs = std::filesystem;

void GameTestEnv::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test processes that run at the same time out of each other's
    // directories.
    std::string name = std::string("picturo-game-") + std::to_string(::getpid()) + "-" +
                       info->test_suite_name() + "-" + info->name();
    for (char& c : name) {
        // Parameterised tests have slashes in their names, which would turn the one directory into
        // nested ones.
        if (c == '/') c = '_';
    }
    m_root = fs::temp_directory_path() / name;
    fs::remove_all(m_root);
    m_assets = m_root / "assets";
    m_data = m_root / "data";
    fs::create_directories(m_assets);
    fs::create_directories(m_data);

    eng::resetLogOnce();
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({m_assets.string()});
    files->setSearchResolutionsOrder({});
    files->setWritablePath(m_data.string());
    m_storePath = (m_data / "store.sqlite").string();
    eng::KeyValueStore::getInstance()->open(m_storePath);

    auto audio = std::make_unique<eng::RecordingAudio>();
    // The raw pointer is taken before ownership moves to the audio engine; it is good only until
    // TearDown replaces the backend.
    m_audio = audio.get();
    eng::AudioEngine::setBackend(std::move(audio));
    setHost(&m_host);
}

void GameTestEnv::TearDown() {
    ZGame::destroyInstance();
    eng::Director::destroyInstance();
    eng::KeyValueStore::destroyInstance();
    eng::FileUtils::destroyInstance();
    eng::AudioEngine::setBackend(nullptr);
    setHost(nullptr);
    // With an error code, a failed clean-up cannot throw out of TearDown.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

void GameTestEnv::writeAsset(const std::string& name, const std::string& content) {
    fs::path p = m_assets / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

void GameTestEnv::writeCatalogue(int count) {
    std::string json = "[";
    for (int k = 0; k < count; ++k) {
        if (k) json += ",";
        json += "{\"w\":\"WORD" + std::to_string(k) + "\",\"i\":\"pic" + std::to_string(k) + "\"}";
    }
    json += "]";
    writeAsset("levels.json", json);
}

void GameTestEnv::frames(int count) {
    for (int i = 0; i < count; ++i) eng::Director::getInstance()->step(1.0 / 60.0);
}

void GameTestEnv::advance(double seconds) {
    // Rounds to the nearest frame: 0.01 s is 0.6 of a frame, plus 0.5 is 1.1, so one frame runs.
    frames(static_cast<int>(seconds * 60.0 + 0.5));
}

std::string GameTestEnv::committed(const std::string& key) const {
    sqlite3* db = nullptr;
    std::string result = "<none>";
    if (sqlite3_open_v2(m_storePath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(st, 0);
                // An SQL NULL gives an empty string, so it stays distinct from a key that has no
                // row.
                result = text ? reinterpret_cast<const char*>(text) : "";
            }
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

void GameTestEnv::reopenStore() {
    eng::KeyValueStore::destroyInstance();
    eng::KeyValueStore::getInstance()->open(m_storePath);
}

void GameTestEnv::relaunchState() {
    // The store stays open here, so the next ZGame finds the values the last one left in it,
    // committed or not.
    ZGame::destroyInstance();
    eng::Director::destroyInstance();
}

std::vector<std::string> GameTestEnv::takeSoundPaths() {
    std::vector<std::string> paths;
    for (const auto& p : m_audio->takePlayed()) paths.push_back(p.path);
    return paths;
}
