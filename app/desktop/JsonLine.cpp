#include "app/desktop/JsonLine.h"

#include <charconv>
#include <cmath>

#include "app/desktop/FloatChars.h"

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the bytes there are not one.
std::size_t utf8Length(const std::string& s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if (n == 3 && ((c == 0xE0 && b(i + 1) < 0xA0) || (c == 0xED && b(i + 1) >= 0xA0))) return 0;
    if (n == 4 && ((c == 0xF0 && b(i + 1) < 0x90) || (c == 0xF4 && b(i + 1) >= 0x90))) return 0;
    return n;
}

// Texts echoed from input or read off nodes may hold bytes that are not UTF-8; JSON must not.
std::string validUtf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = utf8Length(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

}  // namespace

JsonLine& JsonLine::key(const std::string& k) {
    const std::string text = validUtf8(k);
    m_writer.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return *this;
}

JsonLine& JsonLine::value(const std::string& s) {
    // RapidJSON's writer escapes quotes, backslashes and control characters.
    const std::string text = validUtf8(s);
    m_writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return *this;
}

JsonLine& JsonLine::value(float f) {
    if (!std::isfinite(f)) return null();
    if (f == 0) f = 0;  // no "-0"
    char buf[32];
    m_writer.RawValue(buf, floatchars::format(buf, sizeof buf, f), rapidjson::kNumberType);
    return *this;
}

JsonLine& JsonLine::value(double d) {
    if (!std::isfinite(d)) return null();
    if (d == 0) d = 0;
    char buf[32];
    m_writer.RawValue(buf, floatchars::format(buf, sizeof buf, d), rapidjson::kNumberType);
    return *this;
}

std::string JsonLine::error(const std::string& message) {
    JsonLine j;
    j.beginObject().field("ok", false).field("error", message).endObject();
    return j.str();
}
