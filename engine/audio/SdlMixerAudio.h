#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/audio/AudioEngine.h"

struct Mix_Chunk;
struct SDL_RWops;
struct SDL_Thread;

namespace eng {

// Sound effects through SDL2_mixer. Sounds are decoded whole on preload or first play and kept for
// the run (the effects are short). Without an audio device it stays silent and logs once.
//
// Opening the device can take a tenth of a second (the sound server's connection; without a device,
// SDL's wait for its device-watching thread to end), which a window's first frame should not wait for.
// Made with OpenLater, the back end opens it only when asked, on a thread of its own: the sounds
// preloaded until then are read there once the device is open, and a sound asked to play before is
// skipped. Where the mixer library is not linked (a Linux desktop: engine/CMakeLists.txt), opening the
// device loads it.
class SdlMixerAudio : public AudioEngine {
public:
    // Opens the device at once.
    SdlMixerAudio();
    struct OpenLater {};
    explicit SdlMixerAudio(OpenLater);
    ~SdlMixerAudio() override;

    // Starts opening the device of a back end made with OpenLater, on a thread of its own (at once in a
    // build without threads). Once; later calls do nothing.
    void openInBackground();
    // Waits until the opening (and the preloads asked for meanwhile) has ended, if one was started.
    void waitUntilOpened();

    void preload(const std::string& path) override;
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f) override;
    void stopAll() override;

    // The device is open and its sounds can play (false while it is still opening).
    bool isOpen() const { return m_settled.load(std::memory_order_acquire) && m_open; }
    // Number of sounds playing now.
    int playingCount() const;

private:
    struct Mixer;
    // Opens the device and reads the preloads queued so far, then settles.
    void open();
    Mix_Chunk* chunkFor(const std::string& path);
    // False while the device is not open; then `path` is remembered (before the opening is asked for)
    // or its file queued for the opening thread.
    bool settledOrQueue(const std::string& path);
    // Queues `path`'s file for the opening thread; true when the device has settled meanwhile.
    bool queueFile(const std::string& path);

    const Mixer* m_mix = nullptr;  // set by open()
    bool m_open = false;
    // Set once the device is open or has failed; until then only the opening thread touches the
    // mixer and m_chunks. Written with m_mutex held.
    std::atomic<bool> m_settled{true};
    std::mutex m_mutex;
    std::vector<std::string> m_named;  // preloads asked for before the opening was
    std::vector<std::pair<std::string, SDL_RWops*>> m_queued;
    bool m_openingAsked = false;
    SDL_Thread* m_opener = nullptr;
    // Failed loads stay as null so each name is tried and logged once.
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
    int m_nextId = 0;
};

}  // namespace eng
