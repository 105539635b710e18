#include "game/host/PersistedKeys.h"

#include <cctype>

namespace keys {

const PersistedKey* find(const std::string& name) {
    for (const PersistedKey* key : kAll) {
        if (name == key->name) return key;
    }
    // "ach_" followed by digits only.
    const std::string prefix = "ach_";
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
        for (std::size_t i = prefix.size(); i < name.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return nullptr;
        }
        return &kAchievement;
    }
    return nullptr;
}

}  // namespace keys
