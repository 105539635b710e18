/*
 * Turns the XML text of a property list into a tree of PlistValue objects and reads typed values
 * back out of it. parse() lets pugixml build a document, finds the first element inside <plist>
 * and hands it to the recursive PlistParser::read(), which fills the tree through its friend
 * access. Lookups then go through find() and the as... conversions, where a missing or unusable
 * value becomes the caller's fallback rather than an error. Number elements, numeric strings and
 * geometry strings share one strict number reader, parseDouble().
 */
#include "engine/resource/PlistValue.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace eng {

namespace {
// Nesting deeper than this is no sheet or particle file of ours; refusing it bounds the recursion.
constexpr int kMaxDepth = 32;

// Accepts one finite number with blanks around it and nothing else: " 12.5 " gives 12.5, while
// "12px" is refused. `out` is written on success only.
bool parseDouble(const char* text, double& out) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    // Without this test blank text would pass as 0, since strtod would convert nothing and leave
    // `end` on the terminator.
    if (!*text) return false;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    if (errno == ERANGE || !end || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}" in order, ignoring braces and spaces.
bool parseNumbers(const std::string& text, double* out, int count) {
    std::string cleaned;
    int depth = 0, maxDepth = 0;
    for (char c : text) {
        if (c == '{') {
            maxDepth = std::max(maxDepth, ++depth);
            // A space, not nothing, so that digits on either side of a brace cannot join: "1{2"
            // must not become 12.
            cleaned += ' ';
        } else if (c == '}') {
            if (--depth < 0) return false;
            cleaned += ' ';
        } else if (c == ',') {
            cleaned += ',';
        } else {
            cleaned += c;
        }
    }
    // Braces must balance and there must be at least one pair, so a bare "1,2" is refused. Their
    // grouping is not checked.
    if (depth != 0 || maxDepth == 0) return false;
    int n = 0;
    size_t pos = 0;
    // `<=` lets a comma at the very end yield one last empty part, which parseDouble refuses; with
    // `<`, "{1,2}," would pass as two numbers.
    while (pos <= cleaned.size()) {
        size_t next = cleaned.find(',', pos);
        if (next == std::string::npos) next = cleaned.size();
        const std::string part = cleaned.substr(pos, next - pos);
        // The count is tested first, so a surplus number never writes past `out`. Numbers read
        // before a failure stay there, which is why callers pass a local array.
        if (n >= count || !parseDouble(part.c_str(), out[n])) return false;
        ++n;
        pos = next + 1;
    }
    return n == count;
}
}  // namespace

// Recursive reader for one element and its children. `out` must be a fresh value, because entries
// are added to whatever it holds; after a failure it may be partly filled.
class PlistParser {
public:
    static bool read(const pugi::xml_node& node, PlistValue& out, int depth, std::string& error) {
        // The root is read at depth 0, so 33 levels are accepted and the 34th is refused.
        if (depth > kMaxDepth) {
            error = "nesting too deep";
            return false;
        }
        const std::string name = node.name();
        if (name == "dict") {
            out.m_kind = PlistValue::Kind::Dict;
            std::string key;
            // Kept apart from `key`, because an empty <key/> is still a key waiting for its value.
            bool haveKey = false;
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                if (std::strcmp(child.name(), "key") == 0) {
                    if (haveKey) {
                        error = "key \"" + key + "\" has no value";
                        return false;
                    }
                    key = child.text().get();
                    haveKey = true;
                    continue;
                }
                if (!haveKey) {
                    error = std::string("<") + child.name() + "> without a key in a dict";
                    return false;
                }
                PlistValue v;
                if (!read(child, v, depth + 1, error)) return false;
                // A repeated key replaces the earlier value, so the last one in the file wins.
                out.m_dict[key] = std::move(v);
                haveKey = false;
            }
            if (haveKey) {
                error = "key \"" + key + "\" has no value";
                return false;
            }
            return true;
        }
        if (name == "array") {
            out.m_kind = PlistValue::Kind::Array;
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (child.type() != pugi::node_element) continue;
                PlistValue v;
                if (!read(child, v, depth + 1, error)) return false;
                out.m_array.push_back(std::move(v));
            }
            return true;
        }
        if (name == "string") {
            out.m_kind = PlistValue::Kind::String;
            out.m_string = node.text().get();
            return true;
        }
        if (name == "integer" || name == "real") {
            out.m_kind = name == "integer" ? PlistValue::Kind::Integer : PlistValue::Kind::Real;
            // Both kinds are stored as a double, exact for integers up to 2^53. The text of an
            // <integer> need not be whole: 1.5 stays 1.5.
            if (!parseDouble(node.text().get(), out.m_number)) {
                // Not a finite number ("nan", "1e999", "fast"): one bad value must not cost the whole
                // file. Kept as its text, it converts to no number, so its reader takes its default.
                out.m_kind = PlistValue::Kind::String;
                out.m_string = node.text().get();
            }
            return true;
        }
        if (name == "true" || name == "false") {
            out.m_kind = PlistValue::Kind::Bool;
            // Booleans share m_number, which lets asNumber() and asBool() treat them like other
            // numbers.
            out.m_number = name == "true" ? 1.0 : 0.0;
            return true;
        }
        // <data> and <date> carry nothing we read; keep them as their text.
        if (name == "data" || name == "date") {
            out.m_kind = PlistValue::Kind::String;
            out.m_string = node.text().get();
            return true;
        }
        error = "unknown element <" + name + ">";
        return false;
    }
};

bool PlistValue::parse(const std::string& xml, PlistValue& out, std::string& error) {
    // Clears what an earlier parse left, which would otherwise mix with the new entries.
    out = PlistValue();
    pugi::xml_document doc;
    // No DOCTYPE processing happens in pugixml, so external entities are never fetched.
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!r) {
        error = std::string("XML error at byte ") + std::to_string(r.offset) + ": " + r.description();
        return false;
    }
    const pugi::xml_node plist = doc.child("plist");
    if (!plist) {
        error = "no <plist> element";
        return false;
    }
    pugi::xml_node root;
    // Takes the first element and skips other nodes; further elements after it are ignored.
    for (pugi::xml_node child = plist.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            root = child;
            break;
        }
    }
    if (!root) {
        error = "empty <plist>";
        return false;
    }
    // The tree holds its own copies of names and text, so it outlives `doc`.
    return PlistParser::read(root, out, 0, error);
}

// The pointer leads into this value's own map, so it must not be used after this value is
// destroyed or reassigned.
const PlistValue* PlistValue::find(const std::string& key) const {
    if (m_kind != Kind::Dict) return nullptr;
    auto it = m_dict.find(key);
    return it == m_dict.end() ? nullptr : &it->second;
}

// A string is converted at each call: "12.5" gives 12.5, "fast" gives the fallback. Booleans give
// 1 or 0.
double PlistValue::asNumber(double fallback) const {
    if (isNumber()) return m_number;
    double v;
    if (m_kind == Kind::String && parseDouble(m_string.c_str(), v)) return v;
    return fallback;
}

bool PlistValue::asBool(bool fallback) const {
    if (isNumber()) return m_number != 0.0;
    if (m_kind == Kind::String) {
        // The words must match exactly, so "True" or "yes" ends at the fallback, while "2" counts
        // as true through its number.
        if (m_string == "true") return true;
        if (m_string == "false") return false;
        double v;
        if (parseDouble(m_string.c_str(), v)) return v != 0.0;
    }
    return fallback;
}

// Numbers and booleans are not turned into text: <integer>5</integer> gives the fallback.
std::string PlistValue::asString(const std::string& fallback) const {
    return m_kind == Kind::String ? m_string : fallback;
}

double PlistValue::numberFor(const std::string& key, double fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asNumber(fallback) : fallback;
}

std::string PlistValue::stringFor(const std::string& key, const std::string& fallback) const {
    const PlistValue* v = find(key);
    return v ? v->asString(fallback) : fallback;
}

// Needs exactly two numbers; `out` keeps its old value on failure.
bool PlistValue::parseVec2(const std::string& text, Vec2& out) {
    double n[2];
    if (!parseNumbers(text, n, 2)) return false;
    out = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
    return true;
}

bool PlistValue::parseSize(const std::string& text, Size& out) {
    double n[2];
    if (!parseNumbers(text, n, 2)) return false;
    out = Size(static_cast<float>(n[0]), static_cast<float>(n[1]));
    return true;
}

// Four numbers in order, origin then size: "{{1,2},{30,40}}" gives origin (1,2) and size 30 by 40.
// Negative sizes are not refused.
bool PlistValue::parseRect(const std::string& text, Rect& out) {
    double n[4];
    if (!parseNumbers(text, n, 4)) return false;
    out.origin = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
    out.size = Size(static_cast<float>(n[2]), static_cast<float>(n[3]));
    return true;
}

}  // namespace eng
