#pragma once
#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"

namespace eng {

// A silent back end that remembers what was asked of it (tests and the automation `sounds` command):
// the newest kKeptPlays plays; older ones are dropped and counted.
// Missing sounds behave as with the real back end: -1, one log line, nothing recorded.
class RecordingAudio : public AudioEngine {
public:
    struct Play {
        std::string path;
        bool loop = false;
        float volume = 1.0f;
        bool operator==(const Play&) const = default;
    };

    static constexpr std::size_t kKeptPlays = 10'000;

    void preload(const std::string& path) override;
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f) override;
    void stopAll() override;

    // Every play since the last call, in order; clears the record.
    std::vector<Play> takePlayed();
    // Plays dropped from the record since the last takeDropped.
    std::size_t takeDropped();
    const std::vector<std::string>& preloaded() const { return m_preloaded; }
    int stopAllCount() const { return m_stopAllCount; }

private:
    bool exists(const std::string& path);
    std::deque<Play> m_played;
    std::size_t m_dropped = 0;
    std::vector<std::string> m_preloaded;
    int m_nextId = 0;
    int m_stopAllCount = 0;
};

}  // namespace eng
