// The store's typed reads of a foreign file: the input is the bytes of "store.sqlite" as another program
// (the host side, an older build, a damaged disk) may have left it. Opening it either works or keeps it
// aside; then every key is read with every type, the game's own keys too, and a write is committed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/store/KeyValueStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::quietLogs();
    const std::string dir = fuzz::scratchDir() + "store/";
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir);
    const std::string path = dir + "store.sqlite";
    fuzz::writeFile(path, data, size);

    auto* store = eng::KeyValueStore::getInstance();
    store->open(path);
    std::vector<std::string> keys = {"coins", "pos", "sound", "ad", "session_count", ""};
    for (const auto& e : store->allEntries()) keys.push_back(e.key);
    for (const auto& key : keys) {
        (void)store->getIntegerForKey(key, 7);
        (void)store->getInteger64ForKey(key, 7);
        (void)store->getBoolForKey(key, true);
        (void)store->getFloatForKey(key, 0.5f);
        (void)store->getStringForKey(key, "x");
    }
    store->setIntegerForKey("coins", 12);
    store->setStringForKey("fuzz", std::string(reinterpret_cast<const char*>(data), size > 64 ? 64 : size));
    store->flush();
    eng::KeyValueStore::destroyInstance();
    return 0;
}
