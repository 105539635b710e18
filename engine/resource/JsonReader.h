#pragma once
#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace eng {

// The deepest nesting of arrays and objects a JSON file of ours may have. None of our files comes
// near it; a file that goes beyond is damaged, or made to exhaust a reader.
constexpr unsigned kJsonMaxDepth = 64;

// Parses `text` as strict JSON (RapidJSON's default rules) into `doc`, without recursion, so that no
// nesting can exhaust the stack, and refuses a text nested deeper than `maxDepth`. On failure `doc` is
// null and `error` says why and where. Every JSON text the game reads goes through here.
bool parseJson(std::string_view text, rapidjson::Document& doc, std::string& error,
               unsigned maxDepth = kJsonMaxDepth);

}  // namespace eng
