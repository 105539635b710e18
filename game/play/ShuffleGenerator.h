#pragma once
#include <cstdint>
#include <random>

// The generator that shuffles the letter keys: a 32-bit Mersenne Twister with the fixed seed 5489,
// created on first use and used for nothing else, so the order of shuffles repeats from one launch to
// the next (the filler letters come from the shared random generator and do not).
class ShuffleGenerator {
public:
    static constexpr uint32_t kSeed = 5489;

    static ShuffleGenerator& shared();

    // A uniform integer in [0, bound - 1]; 0 when bound is 0. Rejection sampling over the raw 32-bit
    // output, so the mapping is the same with every standard library.
    uint32_t below(uint32_t bound);

    // Starts the sequence again from the seed (tests that need a known shuffle).
    void restart() { m_engine.seed(kSeed); }

private:
    ShuffleGenerator() : m_engine(kSeed) {}
    std::mt19937 m_engine;
};
