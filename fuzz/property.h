// What a fuzz target asserts about its parser: a property that fails stops
// the run with its name, as a crash does, so libFuzzer keeps the input and
// the corpus replay fails on it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace orvo::fuzz {

inline void expect(bool holds, std::string_view property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
               property.data());
  std::abort();
}

}  // namespace orvo::fuzz
