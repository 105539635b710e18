#pragma once
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/resource/SpriteFrame.h"

namespace eng {

// Sprite frames by name, loaded from sheet descriptions (see docs/sprite-sheets.md).
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Loads every frame of the sheet `plistName` over the texture `textureName` (through the texture
    // cache). An empty `textureName` takes the sheet's "textureFileName", next to the sheet. A sheet
    // already loaded is not read again. A missing or malformed sheet, or a missing texture, adds no
    // frame and logs one line; a single unusable frame is skipped with a log line. Returns the number
    // of frames added.
    int addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName = "");
    bool isSpriteFramesWithFileLoaded(const std::string& plistName) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null and one log line per name when there is no such frame.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that the sheet `plistName` added.
    void removeSpriteFramesFromFile(const std::string& plistName);
    void removeSpriteFrames();
    size_t frameCount() const { return m_frames.size(); }

private:
    SpriteFrameCache() = default;
    static SpriteFrameCache* s_instance;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> m_frames;
    // Sheet name -> the frames it added (compared by identity on removal, never dereferenced).
    std::unordered_map<std::string, std::vector<std::pair<std::string, const SpriteFrame*>>> m_sheets;
};

}  // namespace eng
