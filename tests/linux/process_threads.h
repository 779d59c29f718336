// Whether the writer waits, at this moment, for a sync or a commit beside the
// window: its thread has a name of its own while it runs.
#pragma once

#include <dirent.h>

#include <fstream>
#include <string>

#include "sync_serving_window.h"

inline bool SyncThreadRuns() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    found = found || name == kSyncThreadName;
  }
  ::closedir(tasks);
  return found;
}

// Whether the window is being served from inside a block copy rather than
// beside a sync. The sync's thread may already have ended when the window is
// served for the last time, so this asks the serving loop, not the threads.
inline bool ServedByTheCopy() { return !WindowServedBesideJob(); }
