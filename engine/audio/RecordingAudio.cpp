/*
 * Keeps a bounded log of requested sounds instead of playing them; preload and play2d record a
 * name only after the file check passes.
 */
#include "engine/audio/RecordingAudio.h"

#include <algorithm>
#include <utility>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"

namespace eng {

bool RecordingAudio::exists(const std::string& path) {
    if (FileUtils::getInstance()->isFileExist(path)) return true;
    logOnce(LogLevel::Warn, "Audio", "sound:" + path, "sound not found: \"%s\"", path.c_str());
    return false;
}

void RecordingAudio::preload(const std::string& path) {
    if (exists(path)) m_preloaded.push_back(path);
}

int RecordingAudio::play2d(const std::string& path, bool loop, float volume) {
    if (!exists(path)) return -1;
    m_played.push_back({path, loop, std::clamp(volume, 0.0f, 1.0f)});
    // The new play goes in first, so with 10,000 kept, one more pushes out the oldest, and
    // m_dropped counts it for takeDropped.
    if (m_played.size() > kKeptPlays) {
        m_played.pop_front();
        ++m_dropped;
    }
    return m_nextId++;
}

void RecordingAudio::stopAll() {
    ++m_stopAllCount;
}

std::vector<RecordingAudio::Play> RecordingAudio::takePlayed() {
    std::vector<Play> out(m_played.begin(), m_played.end());
    m_played.clear();
    return out;
}

std::size_t RecordingAudio::takeDropped() {
    return std::exchange(m_dropped, 0);
}

}  // namespace eng
