// Every name of a temporary file: the writer's copy in the temporary folder
// ("F423E-VEXA.temp"), the copy beside an archive (".<pid>-<n>-VEXA.temp"),
// the generator that draws the numbers, and where the names go.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>

extern const char* const kTempSuffix;  // "-VEXA.temp"
constexpr std::int32_t kLargestTempNumber = 999998;
constexpr unsigned kTempNameAttempts = 100;  // names tried before a copy gives up

// The system's temporary folder with its closing separator ("" if unknown).
std::string GetTempFolder();

// The number in upper-case hexadecimal, at least four digits: 10 -> "000A".
std::string RandomHexName(std::int32_t number);

// The milliseconds since midnight (UTC): the seed of every call's generator.
std::uint32_t ClockSeed();

// Draws the names of the copy in the temporary folder: numbers from 0 to
// kLargestTempNumber of a std::minstd_rand seeded with `seed`.
class TempNameGenerator {
 public:
  explicit TempNameGenerator(std::uint32_t seed);
  std::string NextName();

 private:
  std::minstd_rand generator_;
  std::uniform_int_distribution<std::int32_t> numbers_;
};

// The hidden name of attempt `attempt` of a copy beside an archive. It is
// short, so that it fits wherever the archive's own name fits.
std::string BesideName(std::uint32_t processId, unsigned attempt);

// Whether a file name has either form of a temporary name.
bool IsTempName(const std::string& name);

// The process whose copy beside an archive has this name, if it is one.
std::optional<std::uint32_t> BesideNameProcess(const std::string& name);

// Where the next call of the writer puts its copy and how it seeds its
// names: the system's temporary folder and the clock, unless a test chose
// a folder and a seed with ChooseTempPlace.
struct TempPlace {
  std::string folder;  // with its closing separator
  std::uint32_t seed = 0;
};
TempPlace CurrentTempPlace();
void ChooseTempPlace(std::string folder, std::optional<std::uint32_t> seed = std::nullopt);
void ForgetChosenTempPlace();
