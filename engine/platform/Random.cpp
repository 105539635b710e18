/*
 * Draws every number from one 32-bit generator, so the helpers all advance the same sequence.
 */
#include "engine/platform/Random.h"

#include <utility>

namespace eng {

Random& Random::shared() {
    static Random instance;
    return instance;
}

Random::Random() {
    std::random_device device;
    m_engine.seed(device());
}

void Random::seed(uint32_t value) {
    m_engine.seed(value);
}

uint32_t Random::next() {
    return static_cast<uint32_t>(m_engine());
}

int Random::between(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    // Widened to 64 bits because hi - lo can overflow int; -2 to 3 gives a span of 6.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Only the full int range has a span of 2^32, where one raw draw already covers every value.
    if (span > UINT32_MAX) return static_cast<int>(static_cast<int64_t>(lo) + next());
    // Rejection keeps every value equally likely: draws from the incomplete top block are retried.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    // For a span of 6 the limit is 4294967292, since 2^32 % 6 is 4, so the top four draws are
    // retried.
    uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

float Random::unit() {
    // A float holds 24 bits exactly, so the largest result is 16777215/16777216, still below 1.
    return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f);
}

float Random::between(float lo, float hi) {
    return lo + (hi - lo) * unit();
}

}  // namespace eng
