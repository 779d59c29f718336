// Numbers the operations that can change what a power cut leaves, keeps the
// durable state under both models beside the live backing folder, and cuts
// the power at a chosen operation.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <string>

#include "durable_state.h"
#include "live_inodes.h"

namespace powercut {

struct RecorderOptions {
  std::string backing;      // the folder whose files the mount shows
  std::string store;        // copies of durable data, the manifests and the log
  unsigned long cutAt = 0;  // 0: no cut; the manifests are written at unmount
};

class PowerCutRecorder {
 public:
  explicit PowerCutRecorder(const RecorderOptions& options);

  // Takes the backing folder as it is now as durable.
  void AdoptBackingFolder();

  // Called before every operation that may change durable state. At the
  // chosen number the power goes: the durable state is frozen and written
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
  void WriteManifests();

  RecorderOptions options_;
  LiveInodes live_;
  DurableState strict_{false};
  DurableState renameCarriesData_{true};
  ino_t root_ = 0;
  unsigned long count_ = 0;
  bool frozen_ = false;
  std::ofstream log_;
};

}  // namespace powercut
