#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudio.h"

// The window's audio under automation: plays through the real back end and records every play as the
// silent headless back end does, so `sounds` answers in both modes.
class RecordedAudio : public eng::AudioEngine {
public:
    explicit RecordedAudio(std::unique_ptr<eng::AudioEngine> real) : m_real(std::move(real)) {}

    void preload(const std::string& path) override {
        m_real->preload(path);
        m_record.preload(path);
    }
    int play2d(const std::string& path, bool loop = false, float volume = 1.0f) override {
        m_record.play2d(path, loop, volume);
        return m_real->play2d(path, loop, volume);
    }
    void stopAll() override {
        m_real->stopAll();
        m_record.stopAll();
    }
    std::vector<eng::RecordingAudio::Play> takePlayed() { return m_record.takePlayed(); }
    std::size_t takeDropped() { return m_record.takeDropped(); }

private:
    std::unique_ptr<eng::AudioEngine> m_real;
    eng::RecordingAudio m_record;
};
