/*
 * Feeds the syncs and renames of a live folder into three durable states and counts operations
 * until the chosen cut. AdoptBackingFolder has to come first, since it sets the root from which
 * the manifests are written. Operation is then called ahead of each change, and the sync methods
 * read the inode through live_ and hand the same record to the models. After the cut the models
 * stand still and only the log goes on.
 */
#include "power_cut_recorder.h"

#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <regex>

namespace powercut {

namespace {

std::string Hex(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

}  // namespace

std::string KindForCuts(const std::string& kind) {
  return kind == "copy_file_range" ? "write" : kind;
}

std::string PlaceOf(const std::string& path) {
  // "Arsiv/.123-4-VEXA.temp" becomes "Arsiv/.{copy}-VEXA.temp"; $1 puts back the slash, or nothing
  // at the start of the path.
  static const std::regex hiddenCopy(R"((^|/)\.[0-9]+-[0-9]+-VEXA\.temp$)");
  return std::regex_replace(path, hiddenCopy, "$1.{copy}-VEXA.temp");
}

// The log is opened at once, and opening creates no folders, so the store must already be there.
PowerCutRecorder::PowerCutRecorder(const RecorderOptions& options)
    : options_(options), live_(options.store), log_(options.store + "/operations.log") {}

void PowerCutRecorder::AdoptBackingFolder() {
  root_ = live_.Hold(options_.backing);
  AdoptFolder(root_);
}

void PowerCutRecorder::AdoptFolder(ino_t folder) {
  const FolderEntries entries = live_.Entries(folder);
  strict_.AdoptFolder(folder, entries);
  renameCarriesData_.AdoptFolder(folder, entries);
  namesFirst_.AdoptFolder(folder, entries);
  for (const auto& [name, inode] : entries) {
    // The data is copied once, and the three models share the blob's name.
    const InodeRecord record = live_.DescribeWithData(inode);
    strict_.Adopt(inode, record);
    renameCarriesData_.Adopt(inode, record);
    namesFirst_.Adopt(inode, record);
    if (record.kind == 'd') AdoptFolder(inode);
  }
}

void PowerCutRecorder::Operation(const char* kind, const char* path, pid_t caller) {
  ++count_;
  const std::string name = path ? path : "-";
  const std::string place = PlaceOf(name);
  const std::string counted = KindForCuts(kind);
  // Counted under the merged kind: a write and then a copy_file_range at one place are occurrences
  // 1 and 2, while the log keeps the kind as it was called.
  const unsigned long occurrence = ++occurrences_[{counted, place}];
  log_ << count_ << ' ' << kind << ' ' << occurrence << ' ' << Hex(place) << ' ' << name << '\n';
  if (frozen_) return;
  NamesCommitted();  // what the operations before this one named
  const CutPoint& cut = options_.cut;
  // An empty cut kind equals no operation's kind, so such a run never stops here.
  if (KindForCuts(cut.kind) != counted || cut.place != place || cut.occurrence != occurrence) {
    return;
  }
  WriteManifests();
  frozen_ = true;
  log_ << "cut " << count_ << '\n';
  log_.flush();
  // Last, so that the manifests and the log are written out before the caller dies. The test on
  // the number matters because kill takes 0 or a negative one as a whole process group.
  if (caller > 0) ::kill(caller, SIGKILL);
}

void PowerCutRecorder::FileSynced(ino_t inode, bool dataOnly) {
  if (frozen_ || inode == 0) return;
  const InodeRecord now = live_.DescribeWithData(inode);
  strict_.FileSynced(inode, now, dataOnly);
  renameCarriesData_.FileSynced(inode, now, dataOnly);
  namesFirst_.FileSynced(inode, now, dataOnly);
}

void PowerCutRecorder::FolderSynced(ino_t folder) {
  if (frozen_ || folder == 0) return;
  const FolderEntries now = live_.Entries(folder);
  // Asked only for inodes a model has not seen; it gives no data, so a new file stays empty there
  // until its own sync.
  const auto describe = [this](ino_t inode) { return live_.Describe(inode); };
  strict_.FolderSynced(folder, now, describe);
  renameCarriesData_.FolderSynced(folder, now, describe);
  namesFirst_.FolderSynced(folder, now, describe);
}

void PowerCutRecorder::NamesCommitted() {
  const auto describe = [this](ino_t inode) { return live_.Describe(inode); };
  for (ino_t inode : live_.All()) {
    if (live_.Describe(inode).kind != 'd') continue;
    namesFirst_.FolderSynced(inode, live_.Entries(inode), describe);
  }
}

void PowerCutRecorder::EverythingSynced() {
  if (frozen_) return;
  for (ino_t inode : live_.All()) {
    // The order of files and folders does not matter: a name that comes first gets an empty
    // record, which the file's sync then replaces, and a file that comes first keeps its record.
    if (live_.Describe(inode).kind == 'd') {
      FolderSynced(inode);
    } else {
      FileSynced(inode, false);
    }
  }
}

void PowerCutRecorder::RenamingOverFile(const std::string& from, const std::string& to) {
  if (frozen_) return;
  struct stat source, target;
  // When either path is missing nothing is replaced, so no data is carried. After the rename the
  // old target could no longer be looked at.
  if (::lstat(from.c_str(), &source) != 0 || ::lstat(to.c_str(), &target) != 0) return;
  if (!S_ISREG(source.st_mode) || !S_ISREG(target.st_mode)) return;
  const ino_t inode = live_.Hold(from);
  // The data is copied now, so that writes after the rename do not slip into what it carries.
  renameCarriesData_.RenamedOverFile(inode, live_.CopyData(inode));
}

void PowerCutRecorder::Unmounted() {
  if (!frozen_) {
    // No further Operation call will commit the names that the last operation changed, so it is
    // done here. After a cut the manifests stay as they were written then.
    NamesCommitted();
    WriteManifests();
  }
  log_.flush();
}

void PowerCutRecorder::WriteManifests() {
  std::ofstream strict(options_.store + "/strict.manifest");
  strict_.WriteManifest(root_, strict);
  std::ofstream carried(options_.store + "/rename-carries-data.manifest");
  renameCarriesData_.WriteManifest(root_, carried);
  std::ofstream namesFirst(options_.store + "/names-first.manifest");
  namesFirst_.WriteManifest(root_, namesFirst);
}

}  // namespace powercut
