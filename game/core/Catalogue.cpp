/*
 * Loads the puzzle list into one rapidjson document and answers lookups straight from it, without
 * building puzzle objects. Until load() has succeeded the document is not an array, which size()
 * and member() treat as an empty catalogue, so callers need no separate check for a failed load.
 */
#include "game/core/Catalogue.h"

#include <rapidjson/document.h>

#include "engine/platform/Log.h"
#include "engine/resource/FileUtils.h"
#include "engine/resource/JsonReader.h"

namespace {
constexpr const char* kTag = "ZGame";
}

// Defined here so that the header needs no rapidjson include; the destructor is defaulted below it
// because unique_ptr must see the complete type to delete it.
struct Catalogue::Document {
    rapidjson::Document json;
};

Catalogue::Catalogue() : m_document(std::make_unique<Document>()) {}
Catalogue::~Catalogue() = default;

void Catalogue::load() {
    rapidjson::Document& levels = m_document->json;
    // Read from the asset root: the resolution sub-directory is not set yet at launch.
    const std::string text = eng::FileUtils::getInstance()->getStringFromFile("levels.json");
    // Drops any earlier catalogue first, so that the early return for a missing file leaves size()
    // at 0.
    levels.SetNull();
    if (text.empty()) {
        ENG_LOGE(kTag, "catalogue \"levels.json\" is missing or empty: no puzzles");
        return;
    }
    std::string error;
    if (!eng::parseJson(text, levels, error)) {
        ENG_LOGE(kTag, "catalogue \"levels.json\" is damaged (%s): no puzzles", error.c_str());
    } else if (!levels.IsArray()) {
        ENG_LOGE(kTag, "catalogue \"levels.json\" is not a JSON array: no puzzles");
    } else {
        ENG_LOGI(kTag, "catalogue: %u puzzles", levels.Size());
    }
}

int Catalogue::size() const {
    const rapidjson::Document& levels = m_document->json;
    return levels.IsArray() ? static_cast<int>(levels.Size()) : 0;
}

std::string Catalogue::member(int position, const char* member) const {
    const rapidjson::Document& levels = m_document->json;
    // The position is taken as unsigned, so a negative one is simply outside the catalogue.
    const auto at = static_cast<rapidjson::SizeType>(position);
    // One key per position and member: "catalogue:12:w" and "catalogue:12:i" are each logged once,
    // however often a screen asks.
    const std::string onceKey = std::string("catalogue:") + std::to_string(position) + ":" + member;
    if (!levels.IsArray() || at >= levels.Size()) {
        eng::logOnce(eng::LogLevel::Warn, kTag, onceKey, "puzzle %d is not in the catalogue (%u puzzles)",
                     position, levels.IsArray() ? levels.Size() : 0u);
        return {};
    }
    const rapidjson::Value& element = levels[at];
    if (!element.IsObject()) {
        eng::logOnce(eng::LogLevel::Warn, kTag, onceKey, "puzzle %d of the catalogue is not an object",
                     position);
        return {};
    }
    auto it = element.FindMember(member);
    if (it == element.MemberEnd() || !it->value.IsString()) {
        eng::logOnce(eng::LogLevel::Warn, kTag, onceKey, "puzzle %d of the catalogue has no text \"%s\"",
                     position, member);
        return {};
    }
    // The length is passed explicitly, so text containing a NUL character is not cut short.
    return std::string(it->value.GetString(), it->value.GetStringLength());
}
