/*
 * Looks up a key's registry entry by name and reads stored values, handing the store the entry's
 * own default so that a missing key reads the same wherever it is asked for.
 */
#include "game/host/PersistedKeys.h"

#include <cctype>

namespace keys {

const PersistedKey* find(const std::string& name) {
    for (const PersistedKey* key : kAll) {
        if (name == key->name) return key;
    }
    // "ach_" followed by digits only.
    const std::string prefix = "ach_";
    // Needs at least one character after the prefix: "ach_12" gives kAchievement, "ach_" and
    // "ach_1x" give null. "ach_views_pending" was already matched exactly above.
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return nullptr;
        }
        return &kAchievement;
    }
    return nullptr;
}

int readInt(const PersistedKey& key) {
    return eng::KeyValueStore::getInstance()->getIntegerForKey(key.name, key.number);
}

int64_t readInt64(const PersistedKey& key) {
    return eng::KeyValueStore::getInstance()->getInteger64ForKey(key.name, key.number);
}

bool readBool(const PersistedKey& key) {
    return eng::KeyValueStore::getInstance()->getBoolForKey(key.name, key.number != 0);
}

std::string readText(const PersistedKey& key) {
    return eng::KeyValueStore::getInstance()->getStringForKey(key.name, key.text);
}

}  // namespace keys
