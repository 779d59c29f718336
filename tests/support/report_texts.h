// Every text of the Report and of its summary, as the tests expect them, in
// native text (UTF-8 on Linux, Windows-1254 on Windows). The texts come from
// report_texts.py, the one source that the Python and shell tests read too;
// the core's report test holds them against the Report's own lines.
#pragma once

#include <string>
#include <vector>

#include "report_text_fragments.h"

namespace report_text {

using report_text_fragments::kCommented;
using report_text_fragments::kFailed;
using report_text_fragments::kFiles;
using report_text_fragments::kStopped;
using report_text_fragments::kStripped;
using report_text_fragments::kSubfolders;
using report_text_fragments::kWithCode;

inline const std::string kFailedWithCode = kFailed + kWithCode;

// An archive that did not end as the run's mode asks.
inline std::string Failed(const std::string& path) { return path + kFailed; }

// An archive or a folder that failed with an error number.
inline std::string FailedWithCode(const std::string& path, long long code) {
  return path + kFailedWithCode + std::to_string(code);
}

// An I/O error that ended the run, in place of the summary.
inline std::string InOutError(const std::string& path, const std::string& message) {
  return path + kFailed + " " + message;
}

// Whether report_texts.py names the line of this outcome.
inline bool Knows(ArchiveOutcome outcome) {
  for (const report_text_fragments::OutcomeEnding& ending :
       report_text_fragments::kOutcomeEndings) {
    if (ending.outcome == outcome) return true;
  }
  return false;
}

// The Report line of an archive with this outcome; empty when it has none.
inline std::string LineOf(ArchiveOutcome outcome, const std::string& path, long long code = 0) {
  for (const report_text_fragments::OutcomeEnding& ending :
       report_text_fragments::kOutcomeEndings) {
    if (ending.outcome != outcome || ending.text == nullptr) continue;
    return ending.withCode ? FailedWithCode(path, code) : path + *ending.text;
  }
  return {};
}

inline std::vector<std::string> StopLines() { return {kStopped, ""}; }

inline std::string FoundZipFiles(long long zipFiles) {
  return report_text_fragments::kFound + std::to_string(zipFiles) +
         report_text_fragments::kZipFilesOf;
}

// The summary's last line.
inline std::string CommentedCount(long long zipFiles, long long commented) {
  return FoundZipFiles(zipFiles) + std::to_string(commented) + kCommented;
}

// The summary's last line in a run that removes comments.
inline std::string StrippedCount(long long zipFiles, long long stripped) {
  return FoundZipFiles(zipFiles) + std::to_string(stripped) + kStripped;
}

// The empty line and the three lines that end a run.
inline std::vector<std::string> Summary(long long subfolders, long long files, long long zipFiles,
                                        long long commented) {
  return {"", kSubfolders + std::to_string(subfolders), kFiles + std::to_string(files),
          CommentedCount(zipFiles, commented)};
}

// Lines as zelvora-cli writes them, each ended by a line feed.
inline std::string Text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  return text;
}

}  // namespace report_text
