#pragma once

#include <cstdlib>

// A property of a fuzz target: when it does not hold, the target aborts, so
// the fuzzer keeps the input and the replay test fails on it.
inline void Check(bool condition) {
  if (!condition) std::abort();
}
