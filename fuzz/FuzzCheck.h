#pragma once
// A fuzz target's invariant: a broken one says which and aborts, so that libFuzzer keeps the input and
// the seed replay in ctest fails.

#include <cstdio>
#include <cstdlib>

namespace orvane::fuzz {

inline void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace orvane::fuzz
