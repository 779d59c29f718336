#include "folder_walk.h"

#include <deque>
#include <optional>
#include <vector>

#include "archive_outcomes.h"
#include "archive_read_ahead.h"
#include "commit_batch.h"
#include "file_system.h"
#include "folder_listing.h"
#include "leftover_names.h"
#include "program_values.h"
#include "report_lines.h"
#include "run_modes.h"
#include "run_notes.h"
#include "temp_names.h"
#include "zip_comment_writer.h"

namespace {

using platform::ErrorCode;
using platform::Folder;
using platform::ListingEntry;

std::string PrefixOf(const std::string& input) {
  for (std::size_t i = input.size(); i > 0; --i) {
    if (platform::EndsPathPrefix(input[i - 1])) return input.substr(0, i);
  }
  return {};
}

// One folder of the descent. Its folder may be closed while deeper folders
// are walked: its entries not handled yet are read ahead first, and it is
// opened again by its name when a subfolder of it is to be opened.
struct Level {
  Folder folder;
  platform::FolderIdentity identity;
  std::string path;    // as the Report names it
  std::string prefix;  // of its entries' paths
  std::string name;    // in the folder above
  bool countsAsSubfolder = false;
  bool readAhead = false;  // every entry left is in `ahead`
  std::deque<ListingEntry> ahead;
  // How the listing ended once every entry left is in `ahead`: a failure
  // found while looking ahead is reported after the entries before it.
  ErrorCode end = platform::kErrorNoMoreFiles;
};

class Walk {
 public:
  explicit Walk(RunWindow& window) : window_(window), mostHeld_(platform::FoldersHeldAtOnce()) {}

  std::int32_t FromInput(const std::string& input);

 private:
  void WalkLevels();
  ErrorCode NextEntry(Level& level, ListingEntry& entry);
  void LookAhead(Level& level);
  void HandleEntry(const ListingEntry& entry);
  void HandleFile(const std::string& prefix, const std::string& name);
  void Descend(const std::string& name);
  void Enter(Folder folder, std::string path, std::string name, bool countsAsSubfolder);
  void Leave();

  ErrorCode OpenBelow(std::size_t index, const std::string& name, Folder& child);
  ErrorCode Reopen(std::size_t index);
  void ReadAheadAndClose(Level& level);
  void KeepWithinBudget();
  void CloseAllButTop();

  void ReportFolder(const std::string& path, ErrorCode code);
  void StampArchive(const std::string& path);
  std::int32_t StampInHolder(const std::string& path);

  RunWindow& window_;
  std::size_t mostHeld_;
  std::vector<Level> levels_;
  std::size_t held_ = 0;  // levels whose folder is open
  std::int32_t found_ = 0;
  const std::size_t lookAhead_ = platform::EntriesListedAhead();
  platform::ArchiveReadAhead readAhead_{CommentText, RunModes.comment, !RunModes.dryRun};
};

std::int32_t Walk::FromInput(const std::string& input) {
  if (input.empty()) return 0;
  platform::RaiseOpenFileLimit();
  const bool contents = input.back() == platform::PathSeparator();
  Folder root;
  if (contents) {
    const ErrorCode code = platform::OpenFolder(input, true, root);
    if (code != platform::kErrorSuccess) ReportFolder(input, code);
    if (code != platform::kErrorSuccess || StopRequested) return 0;
    Enter(std::move(root), input, {}, false);
  } else {
    // The path itself is the one entry, as the folder that holds it lists it.
    ListingEntry entry;
    const ErrorCode code = platform::DescribeEntry(input, entry);
    if (code != platform::kErrorSuccess) ReportFolder(input, code);
    if (code != platform::kErrorSuccess || StopRequested) return 0;
    const bool isFolder = entry.attributes & platform::kAttributeDirectory;
    if (!isFolder) {
      HandleFile(PrefixOf(input), entry.name);
      return found_;
    }
    if (entry.attributes & platform::kAttributeReparsePoint) return 0;
    if (entry.name.empty() || entry.name[0] == '.') return 0;
    const ErrorCode opened = platform::OpenFolder(input, false, root);
    if (opened != platform::kErrorSuccess) {
      ReportFolder(input, opened);
      return 0;
    }
    Enter(std::move(root), input, {}, false);
  }
  WalkLevels();
  return found_;
}

void Walk::WalkLevels() {
  while (!levels_.empty()) {
    ListingEntry entry;
    const ErrorCode code = NextEntry(levels_.back(), entry);
    if (code == platform::kErrorSuccess && !StopRequested) {
      HandleEntry(entry);
      continue;
    }
    if (code != platform::kErrorSuccess && code != platform::kErrorNoMoreFiles) {
      ReportFolder(levels_.back().path, code);
    }
    Leave();
  }
}

ErrorCode Walk::NextEntry(Level& level, ListingEntry& entry) {
  LookAhead(level);
  if (level.ahead.empty()) return level.end;
  entry = std::move(level.ahead.front());
  level.ahead.pop_front();
  return platform::kErrorSuccess;
}

void Walk::LookAhead(Level& level) {
  while (!level.readAhead && level.ahead.size() <= lookAhead_) {
    ListingEntry entry;
    const ErrorCode code = platform::ReadEntry(level.folder, entry);
    if (code != platform::kErrorSuccess) {
      level.readAhead = true;
      level.end = code;
      return;
    }
    if (!(entry.attributes & platform::kAttributeDirectory) && IsZipName(entry.name)) {
      readAhead_.Ask(level.folder, level.prefix + entry.name);
    }
    level.ahead.push_back(std::move(entry));
  }
}

void Walk::HandleEntry(const ListingEntry& entry) {
  const std::uint32_t attributes = entry.attributes;
  if (!(attributes & platform::kAttributeDirectory)) {
    HandleFile(levels_.back().prefix, entry.name);
    return;
  }
  // Links and junctions to folders are never followed, so no cycle of links
  // can hold the walk and no folder outside the tree is reached.
  if (attributes & platform::kAttributeReparsePoint) return;
  if (entry.name.empty() || entry.name[0] == '.') return;
  Descend(entry.name);
}

void Walk::HandleFile(const std::string& prefix, const std::string& name) {
  // The hidden copy that a killed run left beside an archive goes, unseen; a
  // dry run leaves it where it is and, like the real run, does not count it.
  const std::optional<std::uint32_t> leftBy = BesideNameProcess(name);
  // The run's own hidden names are no file of the tree. A folder that lists
  // names in hash order (ext4, XFS) may still bring those that the run gave
  // its copies and old archives there after the walk began to list it.
  if (leftBy && platform::NamedByThisProcess(*leftBy)) return;
  // Removing an archive's hidden second name touches the archive: a copy of
  // it that waits must take its place first.
  if (leftBy && RunCommitBatch != nullptr && !RunModes.dryRun) RunCommitBatch->Flush();
  const bool held =
      leftBy && !levels_.empty() && Reopen(levels_.size() - 1) == platform::kErrorSuccess;
  if (held &&
      platform::RemoveLeftoverCopy(levels_.back().folder, name, *leftBy, !RunModes.dryRun)) {
    return;
  }
  if (held && platform::LeftoverHasOtherNames(levels_.back().folder, name)) {
    NoteHiddenCopyWithOtherNames(prefix + name);
  }
  ++RunCounters.FileCount;
  if (!IsZipName(name)) return;
  ++found_;
  StampArchive(prefix + name);
}

void Walk::Descend(const std::string& name) {
  const std::size_t parent = levels_.size() - 1;
  const std::string path = levels_[parent].prefix + name;
  Folder child;
  ErrorCode code = OpenBelow(parent, name, child);
  if (code == platform::kErrorTooManyOpenFiles) {
    CloseAllButTop();
    code = OpenBelow(parent, name, child);
  }
  if (code != platform::kErrorSuccess) {
    // It was met as a folder, so it counts as one, listed or not.
    ReportFolder(path, code);
    ++RunCounters.SubfolderCount;
    return;
  }
  Enter(std::move(child), path, name, true);
}

void Walk::Enter(Folder folder, std::string path, std::string name, bool countsAsSubfolder) {
  Level level;
  level.identity = folder.identity();
  level.folder = std::move(folder);
  level.prefix =
      path +
      (path.back() == platform::PathSeparator() ? "" : std::string(1, platform::PathSeparator()));
  level.path = std::move(path);
  level.name = std::move(name);
  level.countsAsSubfolder = countsAsSubfolder;
  levels_.push_back(std::move(level));
  ++held_;
  KeepWithinBudget();
}

void Walk::Leave() {
  if (levels_.back().folder.IsOpen()) --held_;
  if (levels_.back().countsAsSubfolder) ++RunCounters.SubfolderCount;
  levels_.pop_back();
}

ErrorCode Walk::OpenBelow(std::size_t index, const std::string& name, Folder& child) {
  const ErrorCode code = Reopen(index);
  if (code != platform::kErrorSuccess) return code;
  return platform::OpenSubfolder(levels_[index].folder, name, child);
}

// Opens a level's folder again through the levels above it, by name and
// without following links, and makes sure that it is the same folder.
ErrorCode Walk::Reopen(std::size_t index) {
  Level& level = levels_[index];
  if (level.folder.IsOpen()) return platform::kErrorSuccess;
  std::size_t open = index;
  while (!levels_[open].folder.IsOpen()) --open;  // the first level is never closed
  Folder current;
  for (std::size_t i = open + 1; i <= index; ++i) {
    const Folder& above = i == open + 1 ? levels_[open].folder : current;
    Folder next;
    const ErrorCode code = platform::OpenSubfolder(above, levels_[i].name, next);
    if (code != platform::kErrorSuccess) return code;
    if (!(next.identity() == levels_[i].identity)) return platform::kErrorSharingViolation;
    current = std::move(next);
  }
  level.folder = std::move(current);
  ++held_;
  return platform::kErrorSuccess;
}

void Walk::ReadAheadAndClose(Level& level) {
  if (!level.readAhead) {
    ListingEntry entry;
    ErrorCode code;
    while ((code = platform::ReadEntry(level.folder, entry)) == platform::kErrorSuccess) {
      level.ahead.push_back(std::move(entry));
    }
    if (code != platform::kErrorNoMoreFiles) ReportFolder(level.path, code);
    level.readAhead = true;
  }
  level.folder.Close();
  --held_;
}

// The deepest folders but the last are closed first: a descent goes on from
// the last, and the levels above it are needed again only for their next
// subfolder.
void Walk::KeepWithinBudget() {
  for (std::size_t i = levels_.size() - 1; held_ > mostHeld_ && i-- > 1;) {
    if (levels_[i].folder.IsOpen()) ReadAheadAndClose(levels_[i]);
  }
}

void Walk::CloseAllButTop() {
  for (std::size_t i = 1; i + 1 < levels_.size(); ++i) {
    if (levels_[i].folder.IsOpen()) ReadAheadAndClose(levels_[i]);
  }
}

void Walk::ReportFolder(const std::string& path, ErrorCode code) {
  ++RunCounters.UnlistedFolderCount;
  window_.AppendReportLine(FailedWithCodeLine(path, code));
}

// The archive is opened relative to the folder that lists it, opened again
// if the walk closed it; a chosen path that is a file itself has none.
std::int32_t Walk::StampInHolder(const std::string& path) {
  if (levels_.empty()) return AddZipComment(path, CommentText, window_);
  const ErrorCode reopened = Reopen(levels_.size() - 1);
  if (reopened != platform::kErrorSuccess) return reopened;
  const Folder& holder = levels_.back().folder;
  // Looked at ahead and left as it is: the writer would only find that again.
  if (const auto outcome = readAhead_.OutcomeLeftAsItIs(holder, path)) {
    window_.ProcessPendingMessages();
    CountOutcome(*outcome, path, window_);
    return 0;
  }
  return AddZipComment(path, CommentText, window_, &holder);
}

void Walk::StampArchive(const std::string& path) {
  window_.SetPathCaption(path);
  const std::int32_t result = StampInHolder(path);
  if (result != 0) CountOutcome(ArchiveOutcome::ErrorNumber, path, window_, result);
}

}  // namespace

bool IsZipName(const std::string& name) {
  if (name.size() < 3) return false;
  const char* ending = name.c_str() + name.size() - 3;
  const char* const kZip = "ZIP";
  for (int i = 0; i < 3; ++i) {
    char c = ending[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kZip[i]) return false;
  }
  return true;
}

std::int32_t ScanFolder(const std::string& path, RunWindow& window) {
  return Walk(window).FromInput(path);
}
