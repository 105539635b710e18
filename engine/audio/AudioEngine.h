#pragma once
#include <memory>
#include <string>

namespace eng {

// Sound effects. One back end is active per process: SdlMixerAudio in the window and on devices,
// RecordingAudio (silent) in headless runs and tests, and by default until a back end is set.
class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Loads `path` (an asset name) ahead of its first play; a missing file is logged once.
    virtual void preload(const std::string& path) = 0;
    // Starts the sound; returns an id (>= 0) for it, or -1 with one log line per name when the sound
    // is missing or cannot be decoded. `volume` is clamped to 0..1.
    virtual int play2d(const std::string& path, bool loop = false, float volume = 1.0f) = 0;
    // Stops every playing sound.
    virtual void stopAll() = 0;

    // Replaces the active back end (null restores the silent default).
    static void setBackend(std::unique_ptr<AudioEngine> backend);
    static AudioEngine* get();
    static void end();
};

}  // namespace eng
