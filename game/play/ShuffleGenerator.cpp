#include "game/play/ShuffleGenerator.h"

ShuffleGenerator& ShuffleGenerator::shared() {
    static ShuffleGenerator generator;
    return generator;
}

uint32_t ShuffleGenerator::below(uint32_t bound) {
    if (bound <= 1) return 0;
    // Values at or above the largest multiple of `bound` would favour the low results; draw again.
    const uint64_t range = uint64_t{1} << 32;
    const uint64_t limit = range - range % bound;
    for (;;) {
        const uint64_t x = m_engine();
        if (x < limit) return static_cast<uint32_t>(x % bound);
    }
}
