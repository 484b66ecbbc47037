#pragma once
// The size of a benchmark's input: TVX_BENCH_RECORDS when set, a small one
// in a smoke run (TVX_BENCH_SMOKE: every case once, nothing timed), else the
// size the benchmark is read at.

#include <cstdlib>
#include <string>

namespace tvx::bench {

inline bool smokeRun() {
    return std::getenv("TVX_BENCH_SMOKE") != nullptr;
}

inline int benchRecords(int full, int smoke) {
    if (const char* v = std::getenv("TVX_BENCH_RECORDS"); v != nullptr && *v != 0) {
        return std::atoi(v);
    }
    return smokeRun() ? smoke : full;
}

} // namespace tvx::bench
