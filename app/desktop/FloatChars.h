#pragma once
#include <charconv>
#include <cstddef>
#include <string>

// Floating-point numbers to and from text, as std::to_chars / std::from_chars do (shortest text that
// reads back to the same value; a plain decimal number and nothing else). Where the C++ library has
// no floating-point <charconv> (the browser build's), the same results come from the C library.
namespace floatchars {

// Writes the shortest form of `v` into buf (at least 32 bytes); returns its length.
std::size_t format(char* buf, std::size_t size, double v);
std::size_t format(char* buf, std::size_t size, float v);
// The whole of [first, last) as a decimal number ("12", "-0.5", "1e3"; no "0x", "inf", "nan", leading
// "+" or spaces): true with the value.
bool parse(const char* first, const char* last, double& out);

// The C library's road, used where <charconv> has no floating point; compiled everywhere, so the
// desktop's tests check it against <charconv>.
namespace fallback {
std::size_t format(char* buf, std::size_t size, double v);
std::size_t format(char* buf, std::size_t size, float v);
bool parse(const char* first, const char* last, double& out);
}  // namespace fallback

}  // namespace floatchars
