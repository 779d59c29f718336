// How many threads this process has now: more than one only while the
// writer waits for a sync or a commit beside the window.
#pragma once

#include <dirent.h>

inline int ThreadsOfThisProcess() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
  ::closedir(tasks);
  return count;
}

// Whether the window is being served from inside a block copy rather than
// beside a sync.
inline bool ServedByTheCopy() { return ThreadsOfThisProcess() == 1; }
