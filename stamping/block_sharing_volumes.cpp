/*
 * Keeps one process-wide set of volume numbers, which is noted, asked and cleared under one mutex,
 * so calls may come from several threads.
 */
#include "block_sharing_volumes.h"

#include <mutex>
#include <set>

namespace {

std::mutex volumesLock;

// Call with `volumesLock` held, and keep it while using the reference.
std::set<std::uint64_t>& Volumes() {
  static std::set<std::uint64_t> volumes;
  return volumes;
}

}  // namespace

void NoteVolumeSharesBlocks(std::uint64_t volume) {
  const std::lock_guard<std::mutex> hold(volumesLock);
  Volumes().insert(volume);
}

bool VolumeSharesBlocks(std::uint64_t volume) {
  const std::lock_guard<std::mutex> hold(volumesLock);
  return Volumes().count(volume) > 0;
}

void ForgetVolumesThatShareBlocks() {
  const std::lock_guard<std::mutex> hold(volumesLock);
  Volumes().clear();
}
