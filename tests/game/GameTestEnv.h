#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "game/host/RecordingHost.h"

// A fresh engine and game state per test: a temporary asset root and data directory, a new key-value
// store file, a fresh Director on the virtual clock, a recording host and silent recording audio.
class GameTestEnv : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file under the asset root (creating directories).
    void writeAsset(const std::string& name, const std::string& content);
    // A catalogue of `count` puzzles: "w" = "WORD<k>", "i" = "pic<k>".
    void writeCatalogue(int count);
    // Runs frames of 1/60 s.
    void frames(int count);
    void advance(double seconds);
    // The value the store FILE holds for `key` as committed (what a crash right now would leave), or
    // "<none>" when the key has not been committed.
    std::string committed(const std::string& key) const;
    // Closes the store without committing and reopens the same file (as after a kill).
    void reopenStore();
    // Destroys ZGame (the next getInstance builds a new one), as at the next launch.
    void relaunchState();
    std::vector<std::string> takeSoundPaths();

    std::filesystem::path m_root;
    std::filesystem::path m_assets;
    std::filesystem::path m_data;
    std::string m_storePath;
    RecordingHost m_host;
    eng::RecordingAudio* m_audio = nullptr;
};
