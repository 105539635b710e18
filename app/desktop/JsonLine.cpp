#include "app/desktop/JsonLine.h"

#include <charconv>
#include <cmath>

JsonLine& JsonLine::key(const std::string& k) {
    m_writer.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()));
    return *this;
}

JsonLine& JsonLine::value(const std::string& s) {
    // RapidJSON's writer escapes quotes, backslashes and control characters.
    m_writer.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
    return *this;
}

JsonLine& JsonLine::value(float f) {
    if (!std::isfinite(f)) return null();
    if (f == 0) f = 0;  // no "-0"
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    m_writer.RawValue(buf, static_cast<std::size_t>(res.ptr - buf), rapidjson::kNumberType);
    return *this;
}

JsonLine& JsonLine::value(double d) {
    if (!std::isfinite(d)) return null();
    if (d == 0) d = 0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    m_writer.RawValue(buf, static_cast<std::size_t>(res.ptr - buf), rapidjson::kNumberType);
    return *this;
}

std::string JsonLine::error(const std::string& message) {
    JsonLine j;
    j.beginObject().field("ok", false).field("error", message).endObject();
    return j.str();
}
