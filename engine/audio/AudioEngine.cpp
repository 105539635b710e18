/*
 * Holds the one sound back end of the process; get() creates a silent RecordingAudio whenever none
 * is set, also after end().
 */
#include "engine/audio/AudioEngine.h"

#include "engine/audio/RecordingAudio.h"

namespace eng {

namespace {
std::unique_ptr<AudioEngine> s_backend;
}

void AudioEngine::setBackend(std::unique_ptr<AudioEngine> backend) {
    s_backend = std::move(backend);
}

AudioEngine* AudioEngine::get() {
    if (!s_backend) s_backend = std::make_unique<RecordingAudio>();
    return s_backend.get();
}

void AudioEngine::end() {
    s_backend.reset();
}

}  // namespace eng
