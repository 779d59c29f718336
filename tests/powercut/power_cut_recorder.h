// Numbers the operations that can change what a power cut leaves, keeps the
// durable state under each model beside the live backing folder, and cuts
// the power at a chosen operation. The models: the strict one and the one in
// which a rename carries the renamed file's data (durable_state.h), and one
// in which every change of names is durable as soon as it is made while a
// file's data still waits for its sync, as a journaling file system may
// commit its names before the data they lead to (XFS, ext4 with
// data=writeback).
//
// An operation is chosen by what it does and where, not by its number: its
// kind (KindForCuts), its place (its path, with the name of a hidden copy beside an archive
// made the same for every copy, since that name holds the process id and a
// count) and its occurrence among the operations of that kind at that place.
// So the same cut is found again in a run whose operations on different
// archives interleave in another order.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "durable_state.h"
#include "live_inodes.h"

namespace powercut {

// The operation before which the power goes; no kind: no cut, and the
// manifests are written at unmount.
struct CutPoint {
  std::string kind;
  std::string place;
  unsigned long occurrence = 0;  // 1 for the first of its kind at its place
};

struct RecorderOptions {
  std::string backing;  // the folder whose files the mount shows
  std::string store;    // copies of durable data, the manifests and the log
  CutPoint cut;
};

// `path` with the name of a hidden copy beside an archive, which differs
// from run to run, replaced by one that does not.
std::string PlaceOf(const std::string& path);

// The kind that a cut is found by. A block copy moves data by
// copy_file_range where the kernel takes it and by write where it does not,
// and the kernel may refuse it in one run and not in another (on this file
// system, when copies are filled at the same time): both are one kind here,
// counted together.
std::string KindForCuts(const std::string& kind);

class PowerCutRecorder {
 public:
  explicit PowerCutRecorder(const RecorderOptions& options);

  // Takes the backing folder as it is now as durable.
  void AdoptBackingFolder();

  // Called before every operation that may change durable state; logged as
  // "NUMBER KIND OCCURRENCE PLACE-IN-HEX PATH". At the chosen one the power
  // goes: the durable state is frozen and written
  // out, and `caller`, the process that made the call, is killed.
  void Operation(const char* kind, const char* path, pid_t caller);

  void FileSynced(ino_t inode, bool dataOnly);
  void FolderSynced(ino_t folder);
  void EverythingSynced();
  // Before a rename of `from` over the existing file `to` (backing paths).
  void RenamingOverFile(const std::string& from, const std::string& to);

  // A file or folder that was just created, or that is opened.
  ino_t Hold(const std::string& backingPath) { return live_.Hold(backingPath); }

  // At unmount: the durable state as it stands, unless the power was cut.
  void Unmounted();

 private:
  void AdoptFolder(ino_t folder);
  // Every name as it is now, made durable in the model of names first.
  void NamesCommitted();
  void WriteManifests();

  RecorderOptions options_;
  LiveInodes live_;
  DurableState strict_{false};
  DurableState renameCarriesData_{true};
  DurableState namesFirst_{false};
  ino_t root_ = 0;
  unsigned long count_ = 0;
  std::map<std::pair<std::string, std::string>, unsigned long> occurrences_;
  bool frozen_ = false;
  std::ofstream log_;
};

}  // namespace powercut
