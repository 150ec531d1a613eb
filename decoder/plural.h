#pragma once

#include <string>

namespace orva {

// A count with its noun for the messages people read: "1 line", "3 lines".
inline std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace orva
