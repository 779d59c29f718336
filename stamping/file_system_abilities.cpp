// The commit form of each file system of the run, learned once.
#include "file_system_abilities.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

// Guards the map behind Learned(), which is keyed by the archive's saved volume number.
std::mutex learnedLock;
std::map<std::uint64_t, FileSystemAbilities>& Learned() {
  static std::map<std::uint64_t, FileSystemAbilities> learned;
  return learned;
}

}  // namespace

// Tests run from strongest to weakest, so exchange wins whatever else is set. Hard links without
// renameOver give None, since LinkAside still needs a rename over the archive's name.
CommitForm CommitFormFor(const FileSystemAbilities& abilities) {
  if (abilities.exchange) return CommitForm::Exchange;
  if (abilities.hardLinks && abilities.renameOver) return CommitForm::LinkAside;
  if (abilities.renameOver) return CommitForm::RenameOver;
  return CommitForm::None;
}

ErrorCode CommitFormOf(const OpenedArchive& archive, CommitForm& form) {
  FileSystemAbilities abilities;
  return CommitFormOf(archive, form, abilities);
}

ErrorCode CommitFormOf(const OpenedArchive& archive, CommitForm& form,
                       FileSystemAbilities& abilities) {
  const std::uint64_t volume = archive.saved().volume;
  bool known = false;
  {
    const std::lock_guard<std::mutex> hold(learnedLock);
    const auto found = Learned().find(volume);
    if (found != Learned().end()) {
      abilities = found->second;
      known = true;
    }
  }
  // The probe runs with the lock released, so file system work never blocks other lookups. Two
  // threads meeting a new volume may both probe it; the later store wins.
  if (!known) {
    const ErrorCode code = ProbeAbilities(archive.folder().native(), abilities);
    if (code != kErrorSuccess) return code;
    const std::lock_guard<std::mutex> hold(learnedLock);
    Learned()[volume] = abilities;
  }
  form = CommitFormFor(abilities);
  // Abilities that lead to None were stored too, so later archives on that volume get 50 without
  // another probe.
  return form == CommitForm::None ? kErrorNotSupported : kErrorSuccess;
}

void ForgetFileSystemAbilities() {
  const std::lock_guard<std::mutex> hold(learnedLock);
  Learned().clear();
}

}  // namespace platform
