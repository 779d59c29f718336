// The commit form of each file system of the run, learned once.
#include "file_system_abilities.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

std::mutex learnedLock;
std::map<std::uint64_t, CommitForm>& Learned() {
  static std::map<std::uint64_t, CommitForm> learned;
  return learned;
}

}  // namespace

CommitForm CommitFormFor(const FileSystemAbilities& abilities) {
  if (abilities.exchange) return CommitForm::Exchange;
  if (abilities.hardLinks && abilities.renameOver) return CommitForm::LinkAside;
  if (abilities.renameOver) return CommitForm::RenameOver;
  return CommitForm::None;
}

ErrorCode CommitFormOf(const OpenedArchive& archive, CommitForm& form) {
  const std::uint64_t volume = archive.saved().volume;
  {
    const std::lock_guard<std::mutex> hold(learnedLock);
    const auto known = Learned().find(volume);
    if (known != Learned().end()) {
      form = known->second;
      return form == CommitForm::None ? kErrorNotSupported : kErrorSuccess;
    }
  }
  FileSystemAbilities abilities;
  const ErrorCode code = ProbeAbilities(archive.folder().native(), abilities);
  if (code != kErrorSuccess) return code;
  form = CommitFormFor(abilities);
  const std::lock_guard<std::mutex> hold(learnedLock);
  Learned()[volume] = form;
  return form == CommitForm::None ? kErrorNotSupported : kErrorSuccess;
}

void ForgetFileSystemAbilities() {
  const std::lock_guard<std::mutex> hold(learnedLock);
  Learned().clear();
}

}  // namespace platform
