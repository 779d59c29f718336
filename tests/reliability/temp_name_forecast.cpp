// Prints the temporary file names that the writer draws for each millisecond
// of a span, so that a test can occupy them before the run: the writer seeds
// its generator with the milliseconds since midnight (UTC).
//
// Usage: temp_name_forecast FIRST_MS COUNT DRAWS
// prints COUNT lines, one per millisecond from FIRST_MS: DRAWS names.
#include <cstdio>
#include <cstdlib>

#include "temp_names.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: temp_name_forecast FIRST_MS COUNT DRAWS\n");
    return 64;
  }
  const long first = std::atol(argv[1]);
  const long count = std::atol(argv[2]);
  const long draws = std::atol(argv[3]);
  constexpr long kMillisecondsPerDay = 24L * 60 * 60 * 1000;
  for (long i = 0; i < count; ++i) {
    TempNameGenerator names(static_cast<std::uint32_t>((first + i) % kMillisecondsPerDay));
    for (long d = 0; d < draws; ++d) std::printf(d == 0 ? "%s" : " %s", names.NextName().c_str());
    std::printf("\n");
  }
  return 0;
}
