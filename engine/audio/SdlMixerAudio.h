#pragma once
#include <map>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;

namespace eng {

// Sound effects through SDL2_mixer. Sounds are decoded whole on preload or first play and kept for
// the run (the effects are short). Without an audio device it stays silent and logs once.
class SdlMixerAudio : public AudioEngine {
public:
    SdlMixerAudio();
    ~SdlMixerAudio() override;

    void preload(const std::string& path) override;
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f) override;
    void stopAll() override;

    bool isOpen() const { return m_open; }
    // Number of sounds playing now.
    int playingCount() const;

private:
    Mix_Chunk* chunkFor(const std::string& path);
    bool m_open = false;
    // Failed loads stay as null so each name is tried and logged once.
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
    int m_nextId = 0;
};

}  // namespace eng
