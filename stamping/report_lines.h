// Every line that a run appends to the Report: the writer's, the walk's and
// the run's own. Texts are native; numbers are decimal without grouping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The writer: an archive that was copied but received no comment.
std::string NotCommentedLine(const std::string& archivePath);

// The walk: an archive that the writer could not open, copy or replace.
std::string FailedWithCodeLine(const std::string& archivePath, std::int32_t code);

// The run: an EInOutError that ended it, instead of the summary.
std::string InOutErrorLine(const std::string& archivePath, const std::string& message);

// The run: the two lines of a click on "Dur".
std::vector<std::string> StopLines();

// The run: the empty line and the three summary lines.
std::vector<std::string> SummaryLines(std::int32_t subfolders, std::int32_t files,
                                      std::int32_t zipFiles, std::int32_t commented);

// The last summary line of a run that removes comments.
std::string StrippedCountLine(std::int32_t zipFiles, std::int32_t stripped);
