#include "folder_walk.h"

#include "file_system.h"
#include "program_values.h"
#include "report_lines.h"
#include "zip_comment_writer.h"

namespace {

using platform::ListingEntry;

std::string PrefixOf(const std::string& input) {
  for (std::size_t i = input.size(); i > 0; --i) {
    if (platform::EndsPathPrefix(input[i - 1])) return input.substr(0, i);
  }
  return {};
}

std::int32_t ScanLevel(const std::string& input, bool isChosenFolderEntry, RunWindow& window);

void StampArchive(const std::string& path, RunWindow& window) {
  window.SetPathCaption(path);
  const std::int32_t result = AddZipComment(path, CommentText, window);
  if (result != 0) {
    window.AppendReportLine(FailedWithCodeLine(path, result));
  }
}

std::int32_t HandleEntry(const std::string& prefix, const ListingEntry& entry,
                         bool isChosenFolderEntry, RunWindow& window) {
  const std::uint32_t attributes = entry.attributes;
  if (attributes & platform::kAttributeDirectory) {
    // Links and junctions to folders are never followed, so no cycle of
    // links can hold the walk.
    if (attributes & platform::kAttributeReparsePoint) return 0;
    if (entry.name.empty() || entry.name[0] == '.') return 0;
    const std::int32_t found =
        ScanLevel(prefix + entry.name + platform::PathSeparator(), false, window);
    if (!isChosenFolderEntry) ++RunCounters.SubfolderCount;
    return found;
  }
  ++RunCounters.FileCount;
  if (!IsZipName(entry.name)) return 0;
  StampArchive(prefix + entry.name, window);
  return 1;
}

std::int32_t ScanLevel(const std::string& input, bool isChosenFolderEntry, RunWindow& window) {
  const std::string prefix = PrefixOf(input);
  const bool contents = !input.empty() && input.back() == platform::PathSeparator();
  // The listing closes itself on every way out, an exception included.
  platform::Listing listing;
  ListingEntry entry;
  if (platform::OpenListing(input, contents, listing, entry) != platform::kErrorSuccess) return 0;
  if (StopRequested) return 0;
  std::int32_t count = 0;
  do {
    count += HandleEntry(prefix, entry, isChosenFolderEntry, window);
  } while (platform::NextEntry(listing, entry) == platform::kErrorSuccess && !StopRequested);
  return count;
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
  const bool listsOneEntry = path.empty() || path.back() != platform::PathSeparator();
  return ScanLevel(path, listsOneEntry, window);
}
