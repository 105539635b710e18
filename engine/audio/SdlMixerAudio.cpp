#include "engine/audio/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <type_traits>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"

namespace eng {

namespace {
constexpr const char* kTag = "Audio";
// Enough for the densest moment of play: a coin sound per flying coin, overlapping.
constexpr int kChannels = 32;
}  // namespace

// The mixer's functions this back end calls: the linked library's, or, where it is loaded when the
// device opens (ENG_MIXER_LIBRARY), looked up in it then.
struct SdlMixerAudio::Mixer {
    decltype(&Mix_Init) init;
    decltype(&Mix_Quit) quit;
    decltype(&Mix_OpenAudio) openAudio;
    decltype(&Mix_CloseAudio) closeAudio;
    decltype(&Mix_AllocateChannels) allocateChannels;
    decltype(&Mix_LoadWAV_RW) loadWav;
    decltype(&Mix_FreeChunk) freeChunk;
    decltype(&Mix_PlayChannelTimed) playChannelTimed;
    decltype(&Mix_Volume) volume;
    decltype(&Mix_HaltChannel) haltChannel;
    decltype(&Mix_Playing) playing;

    // The functions, or null with `error` when the library cannot be loaded. Once per process; the
    // library stays loaded.
    static const Mixer* get(std::string& error);
};

#ifdef ENG_MIXER_LIBRARY
const SdlMixerAudio::Mixer* SdlMixerAudio::Mixer::get(std::string& error) {
    static std::string s_error;
    static const Mixer* s_mixer = []() -> const Mixer* {
        void* library = SDL_LoadObject(ENG_MIXER_LIBRARY);
        if (!library) {
            s_error = SDL_GetError();
            return nullptr;
        }
        static Mixer m;
        const auto find = [library](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(SDL_LoadFunction(library, name));
            if (!slot && s_error.empty()) s_error = std::string(name) + " is missing from " ENG_MIXER_LIBRARY;
        };
        find(m.init, "Mix_Init");
        find(m.quit, "Mix_Quit");
        find(m.openAudio, "Mix_OpenAudio");
        find(m.closeAudio, "Mix_CloseAudio");
        find(m.allocateChannels, "Mix_AllocateChannels");
        find(m.loadWav, "Mix_LoadWAV_RW");
        find(m.freeChunk, "Mix_FreeChunk");
        find(m.playChannelTimed, "Mix_PlayChannelTimed");
        find(m.volume, "Mix_Volume");
        find(m.haltChannel, "Mix_HaltChannel");
        find(m.playing, "Mix_Playing");
        return s_error.empty() ? &m : nullptr;
    }();
    error = s_error;
    return s_mixer;
}
#else
const SdlMixerAudio::Mixer* SdlMixerAudio::Mixer::get(std::string&) {
    static const Mixer m{.init = &Mix_Init,
                         .quit = &Mix_Quit,
                         .openAudio = &Mix_OpenAudio,
                         .closeAudio = &Mix_CloseAudio,
                         .allocateChannels = &Mix_AllocateChannels,
                         .loadWav = &Mix_LoadWAV_RW,
                         .freeChunk = &Mix_FreeChunk,
                         .playChannelTimed = &Mix_PlayChannelTimed,
                         .volume = &Mix_Volume,
                         .haltChannel = &Mix_HaltChannel,
                         .playing = &Mix_Playing};
    return &m;
}
#endif

SdlMixerAudio::SdlMixerAudio() {
    open();
}

SdlMixerAudio::SdlMixerAudio(OpenLater) : m_settled(false) {}

SdlMixerAudio::~SdlMixerAudio() {
    waitUntilOpened();
    // Asked for, but the device was never opened.
    for (auto& [path, rw] : m_queued) SDL_RWclose(rw);
    if (m_open) m_mix->haltChannel(-1);
    for (auto& [path, chunk] : m_chunks) {
        if (chunk) m_mix->freeChunk(chunk);
    }
    if (m_open) {
        m_mix->closeAudio();
        m_mix->quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlMixerAudio::openInBackground() {
    if (m_openingAsked || m_settled.load(std::memory_order_acquire)) return;
    m_openingAsked = true;
    // The files of the preloads asked for so far are looked up only now, on this thread.
    std::vector<std::string> named;
    named.swap(m_named);
    for (const std::string& path : named) queueFile(path);
#ifdef ENG_NO_THREADS
    open();
#else
    // An SDL thread: SDL keeps its error text per thread and frees it only when one of its own ends.
    m_opener = SDL_CreateThread(
        [](void* self) {
            static_cast<SdlMixerAudio*>(self)->open();
            return 0;
        },
        "SDL audio open", this);
    if (!m_opener) {
        ENG_LOGW(kTag, "no thread to open the audio device on (%s); opening it now", SDL_GetError());
        open();
    }
#endif
}

void SdlMixerAudio::waitUntilOpened() {
    if (!m_opener) return;
    SDL_WaitThread(m_opener, nullptr);
    m_opener = nullptr;
}

void SdlMixerAudio::open() {
    std::string error;
    m_mix = Mixer::get(error);
    if (!m_mix) {
        ENG_LOGW(kTag, "no audio: the sound library cannot be loaded (%s)", error.c_str());
    } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ENG_LOGW(kTag, "no audio: %s", SDL_GetError());
    } else {
        m_mix->init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (m_mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            ENG_LOGW(kTag, "no audio device: %s", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            m_mix->allocateChannels(kChannels);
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
            Mix_Chunk* chunk = m_mix->loadWav(rw, 1);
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
    if (!m_openingAsked) {
        m_named.push_back(path);
        return false;
    }
    return queueFile(path);
}

bool SdlMixerAudio::queueFile(const std::string& path) {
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
        if (SDL_RWops* rw = fu->openFile(path)) chunk = m_mix->loadWav(rw, 1);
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
    const int channel = m_mix->playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0) {
        ENG_LOGD(kTag, "no free channel for \"%s\"", path.c_str());
        return -1;
    }
    m_mix->volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    return m_nextId++;
}

void SdlMixerAudio::stopAll() {
    if (isOpen()) m_mix->haltChannel(-1);
}

int SdlMixerAudio::playingCount() const {
    return isOpen() ? m_mix->playing(-1) : 0;
}

}  // namespace eng
