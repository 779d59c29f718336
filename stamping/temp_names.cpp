/*
 * Makes and recognises the temporary names. A writer takes folder and seed from CurrentTempPlace,
 * seeds a TempNameGenerator and draws names from it; a copy beside an archive gets its name from
 * BesideName, and BesideNameProcess reads the process number back out of it. The two must change
 * together.
 */
#include "temp_names.h"

#include <chrono>
#include <cstdio>

#include "file_system.h"

const char* const kTempSuffix = "-VEXA.temp";

namespace {

// Each is empty until chosen, and then stands in for the system's value.
std::optional<std::string> chosenFolder;
std::optional<std::uint32_t> chosenSeed;

bool EndsWith(const std::string& text, const std::string& ending) {
  // The size check comes first, as the subtraction would wrap around for a shorter text.
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::string GetTempFolder() { return platform::TempFolder(); }

std::string RandomHexName(std::int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(number));
  return text;
}

std::uint32_t ClockSeed() {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
  // A day has 86,400,000 milliseconds, so the remainder fits 32 bits.
  return static_cast<std::uint32_t>(sinceEpoch.count() % (24LL * 60 * 60 * 1000));
}

TempNameGenerator::TempNameGenerator(std::uint32_t seed)
    : generator_(seed), numbers_(0, kLargestTempNumber) {}

// The largest number, 999998, gives "F423E-VEXA.temp".
std::string TempNameGenerator::NextName() {
  return RandomHexName(numbers_(generator_)) + kTempSuffix;
}

std::string BesideName(std::uint32_t processId, unsigned attempt) {
  return "." + std::to_string(processId) + "-" + std::to_string(attempt) + kTempSuffix;
}

bool IsTempName(const std::string& name) { return EndsWith(name, kTempSuffix); }

TempPlace CurrentTempPlace() {
  TempPlace place;
  place.folder = chosenFolder ? *chosenFolder : GetTempFolder();
  place.seed = chosenSeed ? *chosenSeed : ClockSeed();
  return place;
}

// Leaving out the seed also drops one chosen earlier, so the clock is used again.
void ChooseTempPlace(std::string folder, std::optional<std::uint32_t> seed) {
  chosenFolder = std::move(folder);
  chosenSeed = seed;
}

void ForgetChosenTempPlace() {
  chosenFolder.reset();
  chosenSeed.reset();
}

std::optional<std::uint32_t> BesideNameProcess(const std::string& name) {
  const std::string suffix = kTempSuffix;
  // The shortest name is a dot, a digit, a dash and a digit before the suffix, as in
  // ".1-0-VEXA.temp".
  if (name.size() < 1 + 1 + 1 + 1 + suffix.size() || name[0] != '.' || !EndsWith(name, suffix)) {
    return std::nullopt;
  }
  // ".4711-3-VEXA.temp" leaves "4711-3", with the dash at 4.
  const std::string numbers = name.substr(1, name.size() - 1 - suffix.size());
  const std::size_t dash = numbers.find('-');
  // Digits must stand on both sides of a single dash. At most ten before it keep stoull from
  // overflowing.
  if (dash == std::string::npos || dash == 0 || dash + 1 == numbers.size() ||
      numbers.find_first_not_of("0123456789-") != std::string::npos ||
      numbers.find('-', dash + 1) != std::string::npos || dash > 10) {
    return std::nullopt;
  }
  const unsigned long long process = std::stoull(numbers.substr(0, dash));
  // Ten digits can still exceed 4294967295, which the cast would cut to another process's number.
  if (process > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(process);
}
