/*
 * Keeps inode records and folder entries in separate maps, so that a name can be durable before
 * its file's data, and data before its name. Data carried by a rename waits in a third map until a
 * folder sync shows the inode or a sync of the file overtakes it. The manifest joins the maps
 * again by a walk from the root.
 */
#include "durable_state.h"

namespace powercut {
namespace {

// Manifest fields are split by spaces, so a name such as "a b" is written as 612062. The unsigned
// char keeps bytes from 0x80 up from giving a negative index.
std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

}  // namespace

void DurableState::FileSynced(ino_t inode, const InodeRecord& now, bool dataOnly) {
  auto known = inodes_.find(inode);
  // An inode not seen before has no older mode or owner to keep, so even a data-only sync stores
  // its whole record.
  if (dataOnly && known != inodes_.end()) {
    known->second.blob = now.blob;
  } else {
    inodes_[inode] = now;
  }
  carried_.erase(inode);  // the sync holds data at least as new
}

void DurableState::FolderSynced(ino_t folder, const FolderEntries& now,
                                const std::function<InodeRecord(ino_t)>& describe) {
  folders_[folder] = now;
  for (const auto& [name, inode] : now) {
    // A known inode keeps its older record. A new one comes without data, so a file whose name is
    // synced first shows up empty.
    if (inodes_.count(inode) == 0) inodes_[inode] = describe(inode);
    auto carried = carried_.find(inode);
    if (carried != carried_.end()) {
      inodes_[inode].blob = carried->second;
      carried_.erase(carried);
    }
  }
}

void DurableState::RenamedOverFile(ino_t inode, const std::string& blob) {
  if (renameCarriesData_) carried_[inode] = blob;
}

void DurableState::WriteManifest(ino_t root, std::ostream& out) const {
  std::map<ino_t, bool> visited;
  WriteFolder(root, "", visited, out);
  out.flush();
}

void DurableState::WriteFolder(ino_t folder, const std::string& path,
                               std::map<ino_t, bool>& visited, std::ostream& out) const {
  // A folder renamed after its old parent was synced may be durable in two
  // places; it is written at the first.
  if (visited[folder]) return;
  visited[folder] = true;
  auto entries = folders_.find(folder);
  // A folder whose name is durable but whose entries never were stays in the manifest as an empty
  // one.
  if (entries == folders_.end()) return;
  for (const auto& [name, inode] : entries->second) {
    // Throws for an entry without a record, so whoever adopts a folder must adopt its entries too.
    const InodeRecord& record = inodes_.at(inode);
    const std::string relative = path.empty() ? name : path + "/" + name;
    out << record.kind << ' ' << std::oct << (record.mode & 07777) << std::dec << ' ' << record.uid
        << ' ' << record.gid << ' ' << (record.blob.empty() ? "-" : record.blob) << ' ' << inode
        << ' ' << Hex(relative);
    if (record.kind == 'l') out << ' ' << Hex(record.linkTarget);
    out << '\n';
    if (record.kind == 'd') WriteFolder(inode, relative, visited, out);
  }
}

}  // namespace powercut
