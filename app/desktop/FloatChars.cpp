#include "app/desktop/FloatChars.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace floatchars {

namespace fallback {
namespace {
// printf's "%g" with growing precision until the text reads back to the same value: the shortest
// round trip, in the form "%g" chooses (which may differ from to_chars in the exponent's style only).
template <typename T>
std::size_t shortest(char* buf, std::size_t size, T v, int maxDigits) {
    int n = 0;
    for (int digits = 1; digits <= maxDigits; ++digits) {
        n = std::snprintf(buf, size, "%.*g", digits, static_cast<double>(v));
        if (n < 0 || static_cast<std::size_t>(n) >= size) return 0;
        if (static_cast<T>(std::strtod(buf, nullptr)) == v) break;
    }
    return static_cast<std::size_t>(n);
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

std::size_t format(char* buf, std::size_t size, double v) {
    return shortest(buf, size, v, 17);
}
std::size_t format(char* buf, std::size_t size, float v) {
    return shortest(buf, size, v, 9);
}

bool parse(const char* first, const char* last, double& out) {
    // What from_chars accepts: [-]digits[.digits][(e|E)[+|-]digits], a digit before or after the point.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    bool digits = false;
    while (p != last && isDigit(*p)) ++p, digits = true;
    if (p != last && *p == '.') {
        ++p;
        while (p != last && isDigit(*p)) ++p, digits = true;
    }
    if (!digits) return false;
    if (p != last && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != last && (*p == '+' || *p == '-')) ++p;
        bool exponent = false;
        while (p != last && isDigit(*p)) ++p, exponent = true;
        if (!exponent) return false;
    }
    if (p != last) return false;
    // strtod reads the same text (the C locale's point: nothing here sets another locale).
    const std::string text(first, last);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return false;
    out = v;
    return true;
}
}  // namespace fallback

#if defined(__cpp_lib_to_chars)
std::size_t format(char* buf, std::size_t size, double v) {
    return static_cast<std::size_t>(std::to_chars(buf, buf + size, v).ptr - buf);
}
std::size_t format(char* buf, std::size_t size, float v) {
    return static_cast<std::size_t>(std::to_chars(buf, buf + size, v).ptr - buf);
}
bool parse(const char* first, const char* last, double& out) {
    const auto [ptr, ec] = std::from_chars(first, last, out, std::chars_format::general);
    return first != last && ec == std::errc() && ptr == last;
}
#else
std::size_t format(char* buf, std::size_t size, double v) {
    return fallback::format(buf, size, v);
}
std::size_t format(char* buf, std::size_t size, float v) {
    return fallback::format(buf, size, v);
}
bool parse(const char* first, const char* last, double& out) {
    return fallback::parse(first, last, out);
}
#endif

}  // namespace floatchars
