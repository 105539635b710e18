/*
 * Holds the fallback number formatter and parser to the standard library's results. Formatted text
 * is read back with strtod and its length measured against std::to_chars; parsing is checked
 * against a table of accepted and refused texts, with accepted values compared to
 * floatchars::parse.
 */
#include "app/desktop/FloatChars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

// The browser build's C++ library has no floating-point <charconv>; its road through the C library
// must give the same numbers as <charconv> gives here.
namespace {

// format returns the length it wrote, so the string is built from that count and needs no
// terminator in the buffer.
template <typename T>
std::string viaFallback(T v) {
    char buf[32];
    return std::string(buf, floatchars::fallback::format(buf, sizeof buf, v));
}

// A float is read as a double and then narrowed, so its text has to survive both roundings.
template <typename T>
T readBack(const std::string& text) {
    return static_cast<T>(std::strtod(text.c_str(), nullptr));
}

TEST(FloatChars, TheFallbackWritesTheShortestTextThatReadsBackToTheSameValue) {
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> any(-1e6, 1e6);
    const double fixed[] = {0.0,
                            0.5,
                            0.1,
                            1.0 / 3,
                            1e-7,
                            123456789.25,
                            1e300,
                            -2.5e-300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min()};
    auto check = [](double d) {
        const std::string text = viaFallback(d);
        EXPECT_EQ(readBack<double>(text), d) << text;
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, d);
        // As short as <charconv>'s shortest form (the exponent may be written differently).
        EXPECT_LE(text.size(), static_cast<std::size_t>(res.ptr - buf) + 2) << text;
        const float f = static_cast<float>(d);
        // 1e300 has no finite float, so only its double form is checked. -2.5e-300 narrows to
        // minus zero, which is finite and is still checked.
        if (std::isfinite(f)) {
            EXPECT_EQ(readBack<float>(viaFallback(f)), f) << viaFallback(f);
        }
    };
    for (double d : fixed) check(d);
    for (int i = 0; i < 2000; ++i) check(any(rng));
    // Exact texts: no padding, and a whole number is written without a decimal point.
    EXPECT_EQ(viaFallback(0.25f), "0.25");
    EXPECT_EQ(viaFallback(3.0), "3");
}

TEST(FloatChars, TheFallbackReadsWhatFromCharsReadsAndRefusesTheRest) {
    // strtod alone would accept a leading plus or space, hex, inf and nan, and would stop early in
    // "1 " or "1,5". The fallback must refuse all of these, and also 1e999, which is beyond a
    // double's range.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"12", true},   {"-0.5", true}, {"1e3", true},   {".5", true},    {"5.", true},
                 {"1E-2", true}, {"", false},    {"-", false},    {".", false},    {"+1", false},
                 {" 1", false},  {"1 ", false},  {"0x10", false}, {"inf", false},  {"nan", false},
                 {"1e", false},  {"1e+", false}, {"1,5", false},  {"1e999", false}};
    for (const auto& c : cases) {
        const std::string text = c.text;
        double fb = 0, std = 0;
        const bool got = floatchars::fallback::parse(text.data(), text.data() + text.size(), fb);
        EXPECT_EQ(got, c.ok) << '"' << text << '"';
        if (c.ok) {
            // The reference value is needed only for accepted texts; a failure here ends the test,
            // as there would be nothing to compare with.
            ASSERT_TRUE(floatchars::parse(text.data(), text.data() + text.size(), std)) << text;
            EXPECT_EQ(fb, std) << text;
        }
    }
}

}  // namespace
