#include "engine/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"

namespace eng {

namespace {
constexpr const char* kTag = "Audio";
// Enough for the densest moment of play: a coin sound per flying coin, overlapping.
constexpr int kChannels = 32;
}  // namespace

SdlMixerAudio::SdlMixerAudio() {
    open();
}

SdlMixerAudio::SdlMixerAudio(OpenLater) : m_settled(false) {}

SdlMixerAudio::~SdlMixerAudio() {
    waitUntilOpened();
    // Asked for, but the device was never opened.
    for (auto& [path, rw] : m_queued) SDL_RWclose(rw);
    if (m_open) Mix_HaltChannel(-1);
    for (auto& [path, chunk] : m_chunks) {
        if (chunk) Mix_FreeChunk(chunk);
    }
    if (m_open) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlMixerAudio::openInBackground() {
    if (m_openingAsked || m_settled.load(std::memory_order_acquire)) return;
    m_openingAsked = true;
#ifdef ENG_NO_THREADS
    open();
#else
    m_opener = std::thread([this] { open(); });
#endif
}

void SdlMixerAudio::waitUntilOpened() {
    if (m_opener.joinable()) m_opener.join();
}

void SdlMixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGW(kTag, "no audio: %s", SDL_GetError());
    } else {
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ENG_LOGW(kTag, "no audio device: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            Mix_AllocateChannels(kChannels);
            m_open = true;
        }
    }
    // The preloads asked for while the device opened, then those asked for while these were read.
    for (;;) {
        std::vector<std::pair<std::string, SDL_RWops*>> batch;
        {
            std::lock_guard lock(m_mutex);
            if (m_queued.empty()) {
                m_settled.store(true, std::memory_order_release);
                return;
            }
            batch.swap(m_queued);
        }
        for (auto& [path, rw] : batch) {
            // Without a device nothing is decoded (nor cached as failed), as on a preload.
            if (!m_open || m_chunks.count(path)) {
                SDL_RWclose(rw);
                continue;
            }
            Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
            if (!chunk) {
                logOnce(LogLevel::Warn, kTag, "sound:" + path, "cannot decode sound \"%s\": %s", path.c_str(),
                        Mix_GetError());
            }
            m_chunks[path] = chunk;
        }
    }
}

bool SdlMixerAudio::settledOrQueue(const std::string& path) {
    if (m_settled.load(std::memory_order_acquire)) return true;
    FileUtils* fu = FileUtils::getInstance();
    if (!fu->isFileExist(path)) {
        logOnce(LogLevel::Warn, kTag, "sound:" + path, "sound not found: \"%s\"", path.c_str());
        return false;
    }
    std::lock_guard lock(m_mutex);
    // The opening thread settles with the lock held: what is queued here is read before it does.
    if (m_settled.load(std::memory_order_relaxed)) return true;
    if (SDL_RWops* rw = fu->openFile(path)) m_queued.emplace_back(path, rw);
    return false;
}

Mix_Chunk* SdlMixerAudio::chunkFor(const std::string& path) {
    if (auto it = m_chunks.find(path); it != m_chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    FileUtils* fu = FileUtils::getInstance();
    const bool found = fu->isFileExist(path);
    if (!found) {
        logOnce(LogLevel::Warn, kTag, "sound:" + path, "sound not found: \"%s\"", path.c_str());
    } else if (m_open) {
        if (SDL_RWops* rw = fu->openFile(path)) chunk = Mix_LoadWAV_RW(rw, 1);
        if (!chunk) {
            logOnce(LogLevel::Warn, kTag, "sound:" + path, "cannot decode sound \"%s\": %s", path.c_str(),
                    Mix_GetError());
        }
    }
    // Without a device nothing is decoded, and an existing file is not cached as failed, so that
    // the log does not blame the file.
    if (m_open || !found) m_chunks[path] = chunk;
    return chunk;
}

void SdlMixerAudio::preload(const std::string& path) {
    if (settledOrQueue(path)) chunkFor(path);
}

int SdlMixerAudio::play2d(const std::string& path, bool loop, float volume) {
    if (!m_settled.load(std::memory_order_acquire)) {
        ENG_LOGD(kTag, "\"%s\" not played: the audio device is not open yet", path.c_str());
        return -1;
    }
    Mix_Chunk* chunk = chunkFor(path);
    if (!chunk) return -1;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        ENG_LOGD(kTag, "no free channel for \"%s\"", path.c_str());
        return -1;
    }
    Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    return m_nextId++;
}

void SdlMixerAudio::stopAll() {
    if (isOpen()) Mix_HaltChannel(-1);
}

int SdlMixerAudio::playingCount() const {
    return isOpen() ? Mix_Playing(-1) : 0;
}

}  // namespace eng
