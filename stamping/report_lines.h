// The texts of the Report: the marks of an archive's line (each outcome's
// line is its row in archive_outcomes.h), the walk's line for a folder and
// the run's own lines. Texts are native; numbers are decimal without
// grouping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Behind the path of an archive that did not end as the run's mode asks.
inline constexpr char kFailedMark[] = " - Başarısız !";
// Behind kFailedMark, before the error number of what failed.
inline constexpr char kErrorNumberMark[] = " Hata Kodu : ";

// The walk: a folder that could not be opened or listed.
std::string FailedWithCodeLine(const std::string& path, std::int32_t code);

// The run: an EInOutError that ended it, instead of the summary.
std::string InOutErrorLine(const std::string& archivePath, const std::string& message);

// The run: the two lines of a click on "Dur".
std::vector<std::string> StopLines();

// The run: the empty line and the three summary lines.
std::vector<std::string> SummaryLines(std::int32_t subfolders, std::int32_t files,
                                      std::int32_t zipFiles, std::int32_t commented);

// The last summary line of a run that removes comments.
std::string StrippedCountLine(std::int32_t zipFiles, std::int32_t stripped);
