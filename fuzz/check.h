#pragma once

#include <cstdio>
#include <cstdlib>

// A broken property must stop the fuzzer like a crash does, so that libFuzzer
// saves the input; assert() would vanish under NDEBUG.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: property does not hold: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)
