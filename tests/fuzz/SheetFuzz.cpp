// The plist sheet reader: the input is a sheet description over a small real texture, loaded through the
// sprite frame cache as the screens load theirs, then unloaded.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/base/Ref.h"
#include "engine/resource/AssetSource.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/PlistValue.h"
#include "engine/resource/SpriteFrameCache.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    static const std::string texture = [] {
        std::ifstream in(PICTURO_FIXTURES_DIR "/sheets/tiny.png", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The value reader alone, and its geometry strings on every string it holds.
    eng::PlistValue value;
    std::string error;
    if (eng::PlistValue::parse(text, value, error) && value.isDict()) {
        for (const auto& [key, member] : value.dict()) {
            eng::Rect r;
            eng::Size s;
            eng::Vec2 v;
            const std::string str = member.asString();
            eng::PlistValue::parseRect(str, r);
            eng::PlistValue::parseSize(str, s);
            eng::PlistValue::parseVec2(str, v);
            (void)member.asNumber();
            (void)member.asBool();
        }
    }

    // The whole sheet load, from memory: the sheet names its texture, or the loader is given it.
    auto source = std::make_shared<eng::MemoryAssetSource>();
    source->add("sheet.plist", text);
    source->add("tiny.png", texture);
    auto* files = eng::FileUtils::getInstance();
    files->setSearchPaths({});
    files->addSearchSource(source, "fuzz:");
    auto* frames = eng::SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("sheet.plist", size % 2 ? "tiny.png" : "");
    frames->removeSpriteFramesFromFile("sheet.plist");
    frames->removeSpriteFrames();
    // The frames and the texture were handed to the autorelease pool, which a frame would drain.
    eng::AutoreleasePool::current().drain();
    return 0;
}
