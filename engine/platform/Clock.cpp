/*
 * Reads time from a replaceable process-wide source, falling back to the system clock while none
 * is set.
 */
#include "engine/platform/Clock.h"

#include <chrono>

namespace eng {

namespace {
std::function<int64_t()> s_source;

int64_t systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t Clock::nowSeconds64() {
    return s_source ? s_source() : systemSeconds();
}

int32_t Clock::nowSeconds() {
    // Going through uint32_t keeps the low 32 bits: 2147483648 reads as -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(nowSeconds64()));
}

void Clock::setSource(std::function<int64_t()> source) {
    s_source = std::move(source);
}

void Clock::setFixed(int64_t seconds) {
    s_source = [seconds] { return seconds; };
}

void Clock::advance(int64_t seconds) {
    // The reading is taken before the source is replaced, so a running clock stops here: 100
    // advanced by 5 stays 105.
    setFixed(nowSeconds64() + seconds);
}

}  // namespace eng
