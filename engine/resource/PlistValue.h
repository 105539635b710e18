#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace eng {

// One value of an XML property list: dict, array, string, integer, real or boolean. Nested values are
// held by value; the files we read are small.
class PlistValue {
public:
    enum class Kind { None, Dict, Array, String, Integer, Real, Bool };

    // Parses a whole "<plist version="1.0">" document. On failure returns false and says why in `error`.
    static bool parse(const std::string& xml, PlistValue& out, std::string& error);

    Kind kind() const { return m_kind; }
    bool isDict() const { return m_kind == Kind::Dict; }
    bool isNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Real || m_kind == Kind::Bool; }

    // Null when this is not a dict or has no such key.
    const PlistValue* find(const std::string& key) const;
    const std::map<std::string, PlistValue>& dict() const { return m_dict; }
    const std::vector<PlistValue>& array() const { return m_array; }

    // Conversions: numbers convert between kinds; a string converts to a number only when all of it
    // is one, and finite. An <integer> or <real> whose text is no finite number reads as that text (a
    // string). Each returns `fallback` when the value does not convert.
    double asNumber(double fallback = 0.0) const;
    bool asBool(bool fallback = false) const;
    std::string asString(const std::string& fallback = "") const;

    // Helpers for a dict: the number or string under `key`, or `fallback` when missing or unusable.
    double numberFor(const std::string& key, double fallback = 0.0) const;
    std::string stringFor(const std::string& key, const std::string& fallback = "") const;

    // Geometry strings as sheet descriptions write them: "{x,y}", "{w,h}", "{{x,y},{w,h}}".
    static bool parseVec2(const std::string& text, Vec2& out);
    static bool parseSize(const std::string& text, Size& out);
    static bool parseRect(const std::string& text, Rect& out);

private:
    friend class PlistParser;
    Kind m_kind = Kind::None;
    std::string m_string;
    double m_number = 0.0;
    std::map<std::string, PlistValue> m_dict;
    std::vector<PlistValue> m_array;
};

}  // namespace eng
