// What a fuzz target holds its parser to besides not crashing: a broken promise aborts, so
// libFuzzer keeps the input and the replay fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void Broken(const std::string& promise) {
  std::fprintf(stderr, "fuzz: broken promise: %s\n", promise.c_str());
  std::abort();
}

inline void Expect(bool holds, const std::string& promise) {
  if (!holds) Broken(promise);
}

}  // namespace fuzz
