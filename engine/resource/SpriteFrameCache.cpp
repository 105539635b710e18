/*
 * Reads sprite sheet plists into frames and serves them by name from one shared map. Loading runs
 * in stages: parse, format check, texture, then the frames one by one, and a failure before the
 * last stage leaves both maps as they were. Beside the name map, a record of what each sheet added
 * marks the sheet as loaded and tells which frames leave with it. Nothing here takes a lock, so
 * calls must come from one thread.
 */
#include "engine/resource/SpriteFrameCache.h"

#include <cmath>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/PlistValue.h"
#include "engine/resource/TextureCache.h"

namespace eng {

namespace {
constexpr const char* kTag = "SpriteFrameCache";

// The finite test is needed for infinity, which equals its own floor and would pass as whole.
bool isWhole(float v) {
    return std::isfinite(v) && std::floor(v) == v;
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::s_instance = nullptr;

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCache();
    return s_instance;
}

void SpriteFrameCache::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistName) const {
    return m_sheets.count(plistName) != 0;
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName) {
    // The sheet name alone decides: asking again with another texture name also returns 0 and
    // changes nothing.
    if (isSpriteFramesWithFileLoaded(plistName)) return 0;
    FileUtils* fu = FileUtils::getInstance();
    if (fu->fullPathForFilename(plistName).empty()) {
        logOnce(LogLevel::Warn, kTag, "sheet:" + plistName, "sprite sheet not found: \"%s\"",
                plistName.c_str());
        return 0;
    }
    PlistValue root;
    std::string error;
    if (!PlistValue::parse(fu->getStringFromFile(plistName), root, error)) {
        logOnce(LogLevel::Warn, kTag, "sheet:" + plistName, "sprite sheet \"%s\" skipped: %s",
                plistName.c_str(), error.c_str());
        return 0;
    }
    const PlistValue* frames = root.find("frames");
    const PlistValue* meta = root.find("metadata");
    if (!frames || !frames->isDict()) {
        logOnce(LogLevel::Warn, kTag, "sheet:" + plistName, "sprite sheet \"%s\" skipped: no \"frames\" dict",
                plistName.c_str());
        return 0;
    }
    // A sheet that states no format is read as if it were format 2.
    if (meta && meta->find("format") && meta->numberFor("format", -1) != 2) {
        logOnce(LogLevel::Warn, kTag, "sheet:" + plistName, "sprite sheet \"%s\" skipped: format %g is not 2",
                plistName.c_str(), meta->numberFor("format", -1));
        return 0;
    }

    std::string texName = textureName;
    if (texName.empty() && meta) {
        const std::string file = meta->stringFor("textureFileName");
        // The sheet's folder is kept up to its last slash: "ui/icons.plist" naming "icons.png"
        // gives "ui/icons.png". A sheet without a slash uses the bare file name.
        const size_t slash = plistName.rfind('/');
        if (!file.empty())
            texName = (slash == std::string::npos ? "" : plistName.substr(0, slash + 1)) + file;
    }
    if (texName.empty()) {
        logOnce(LogLevel::Warn, kTag, "sheet:" + plistName, "sprite sheet \"%s\" skipped: no texture named",
                plistName.c_str());
        return 0;
    }
    Texture* texture = TextureCache::getInstance()->addImage(texName);
    if (!texture) {
        logOnce(LogLevel::Warn, kTag, "sheet:" + plistName,
                "sprite sheet \"%s\" skipped: texture \"%s\" missing", plistName.c_str(), texName.c_str());
        return 0;
    }

    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    // This creates the entry that marks the sheet as loaded, so it comes after every check that
    // can refuse the whole sheet; a refused one can be tried again. A sheet whose frames are all
    // skipped still counts as loaded.
    std::vector<std::pair<std::string, const SpriteFrame*>>& added = m_sheets[plistName];
    for (const auto& [name, desc] : frames->dict()) {
        Rect rect;
        Vec2 offset;
        Size source;
        const PlistValue* rotatedValue = desc.find("rotated");
        const bool rotated = rotatedValue && rotatedValue->asBool(false);
        bool ok = desc.isDict() && PlistValue::parseRect(desc.stringFor("frame"), rect);
        if (ok && desc.find("offset")) ok = PlistValue::parseVec2(desc.stringFor("offset"), offset);
        if (ok && desc.find("sourceSize")) ok = PlistValue::parseSize(desc.stringFor("sourceSize"), source);
        if (ok) {
            // The stored region must lie inside the texture, so no renderer ever reads past it.
            const float regionW = rotated ? rect.size.height : rect.size.width;
            const float regionH = rotated ? rect.size.width : rect.size.height;
            // With rotation, {{10,20},{30,50}} covers 50x30 pixels, so the texture must be at
            // least 60 wide and 50 high. Touching the far edge is allowed, an empty region is not.
            ok = isWhole(rect.origin.x) && isWhole(rect.origin.y) && isWhole(regionW) && isWhole(regionH) &&
                 rect.origin.x >= 0 && rect.origin.y >= 0 && regionW > 0 && regionH > 0 &&
                 rect.origin.x + regionW <= texW && rect.origin.y + regionH <= texH;
        }
        if (!ok) {
            ENG_LOGW(kTag, "sprite sheet \"%s\": frame \"%s\" skipped (bad or out-of-texture rectangle)",
                     plistName.c_str(), name.c_str());
            continue;
        }
        // Without a "sourceSize" the source is still zero here, and create puts the rect's size in
        // its place.
        SpriteFrame* frame = SpriteFrame::create(texture, rect, rotated, offset, source, name);
        // A frame of the same name from an earlier sheet is replaced; the last one loaded wins.
        m_frames[name] = frame;
        added.emplace_back(name, frame);
    }
    return static_cast<int>(added.size());
}

// No sheet record is touched, so a new frame added here stays when a sheet that used the same name
// is removed.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) m_frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = m_frames.find(name);
    if (it == m_frames.end()) {
        logOnce(LogLevel::Warn, kTag, "frame:" + name, "sprite frame not found: \"%s\"", name.c_str());
        return nullptr;
    }
    return it->second.get();
}

// The sheet's record stays, so loading the sheet again returns 0 and does not bring the frame
// back; removeSpriteFramesFromFile has to come first.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName) {
    auto it = m_sheets.find(plistName);
    if (it == m_sheets.end()) return;
    for (const auto& [name, frame] : it->second) {
        auto f = m_frames.find(name);
        // A later sheet may have replaced the frame under the same name; that one stays.
        if (f != m_frames.end() && f->second.get() == frame) m_frames.erase(f);
    }
    // With the record gone, the sheet can be loaded afresh.
    m_sheets.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both maps are emptied together: a sheet record left behind would keep its frames from being
    // loaded again.
    m_frames.clear();
    m_sheets.clear();
}

}  // namespace eng
