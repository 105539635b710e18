#pragma once
#include <cstdint>
#include <functional>

namespace eng {

// The wall clock that daily rewards read: whole seconds since 1970-01-01 UTC. Tests and the
// automation `clock` command replace its source.
class Clock {
public:
    // The source's seconds truncated to 32 bits (two's complement wrap, as the stored values expect).
    static int32_t nowSeconds();
    // The source's seconds, untruncated.
    static int64_t nowSeconds64();

    // Replaces the source; an empty function restores the system clock.
    static void setSource(std::function<int64_t()> source);
    // A fixed clock at `seconds` (replaces the source).
    static void setFixed(int64_t seconds);
    // Moves the current reading by `seconds`, fixing the clock there.
    static void advance(int64_t seconds);
};

}  // namespace eng
