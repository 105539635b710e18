#pragma once
// BENCH_SMOKE=1 (CI): every benchmark runs once, for one iteration, with its shortest arguments. It
// measures nothing; it proves that each benchmark still runs, so a broken one fails CI instead of the
// next measurement.
#include <benchmark/benchmark.h>

#include <cstdlib>

inline bool benchSmoke() {
    static const bool on = std::getenv("BENCH_SMOKE") != nullptr;
    return on;
}

// `n` iterations, or one in a smoke run.
inline int benchIterations(int n) {
    return benchSmoke() ? 1 : n;
}

// Last in a registration: one iteration and one repetition in a smoke run, the registration as it
// stands otherwise.
inline void smokeOnce(benchmark::internal::Benchmark* b) {
    if (benchSmoke()) b->Iterations(1)->Repetitions(1);
}
