#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The shared random generator: a 32-bit Mersenne Twister seeded from the system's random device,
// or from `seed(n)` for reproducible runs (`--seed N`, tests). The helpers map its raw output
// themselves rather than through std distributions, so a seed gives the same numbers with every
// standard library (desktop and device builds).
class Random {
public:
    static Random& shared();

    void seed(uint32_t value);
    // Raw 32-bit output.
    uint32_t next();
    // Uniform in [lo, hi], both included; the bounds may come in either order.
    int between(int lo, int hi);
    // Uniform in [0, 1).
    float unit();
    // Uniform in [lo, hi).
    float between(float lo, float hi);
    // For std algorithms that take a generator.
    std::mt19937& engine() { return m_engine; }

private:
    Random();
    std::mt19937 m_engine;
};

}  // namespace eng
