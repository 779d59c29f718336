// What a power cut would leave of the file system: the inodes and folder
// entries that were made durable, and nothing else.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace powercut {

// One inode as the disk holds it.
struct InodeRecord {
  char kind = 'f';  // f file, d folder, l link, o anything else
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string blob;        // a file's durable data; empty: the file is empty
  std::string linkTarget;  // a link's target
};

using FolderEntries = std::map<std::string, ino_t>;

// The durable state under one model. The strict model makes a file's data
// durable only by a sync of that file (or of the whole file system), and a
// folder's entries only by a sync of that folder (or of the whole file
// system). With `renameCarriesData`, a rename that replaces a file also
// makes the renamed file's data durable, as of the rename, once the rename
// itself is durable (what ext4 does with auto_da_alloc).
class DurableState {
 public:
  explicit DurableState(bool renameCarriesData) : renameCarriesData_(renameCarriesData) {}

  // What was there at mount counts as durable.
  void Adopt(ino_t inode, const InodeRecord& record) { inodes_[inode] = record; }
  void AdoptFolder(ino_t folder, const FolderEntries& entries) { folders_[folder] = entries; }

  // `now` holds the file's data in `now.blob`; a data-only sync leaves the
  // durable mode and owner as they were.
  void FileSynced(ino_t inode, const InodeRecord& now, bool dataOnly);

  // `describe` gives the live record (without data) of an inode that the
  // durable state has not seen yet: a file created since the last sync.
  void FolderSynced(ino_t folder, const FolderEntries& now,
                    const std::function<InodeRecord(ino_t)>& describe);

  // A rename replaced a file with `inode`, whose data was then `blob`.
  void RenamedOverFile(ino_t inode, const std::string& blob);

  bool RenameCarriesData() const { return renameCarriesData_; }

  // One line per entry reachable from `root`, parents first:
  // kind, octal mode, uid, gid, blob ("-" for none), inode, the relative path
  // in hexadecimal, and for a link its target in hexadecimal.
  void WriteManifest(ino_t root, std::ostream& out) const;

 private:
  void WriteFolder(ino_t folder, const std::string& path, std::map<ino_t, bool>& visited,
                   std::ostream& out) const;

  bool renameCarriesData_;
  std::map<ino_t, InodeRecord> inodes_;
  std::map<ino_t, FolderEntries> folders_;
  std::map<ino_t, std::string> carried_;  // data that a pending rename carries
};

}  // namespace powercut
