// What tells runs that share a tree apart, on POSIX: a run claims each
// archive it works on, and marks each hidden copy it makes, with locks that
// the kernel holds for the run's open files and drops however the run ends.
// Every run sees them, whatever PID namespace it lives in: a container
// sharing the folder included.
#pragma once

#include <sys/stat.h>

#include <string>

#include "file_system.h"

namespace platform::posix {

// An exclusive claim (flock) on the archive open at `fd`, whose fstat gave
// `opened`, on a descriptor
// of its own that `claim` keeps, so that it outlives the archive's own
// descriptor until the copy has taken the archive's place. Gives 33 while
// another run holds the claim, or when `name` in `folder` no longer leads to
// the file (another run just put its copy there): the caller opens again.
// Where the file system has no such locks, nothing is claimed and 0 comes
// back, as before.
ErrorCode ClaimArchive(int fd, const struct stat& opened, int folder, const std::string& name,
                       File& claim);

// Marks the hidden copy open at `fd` as its run's (an open file description
// lock over the whole file).
void MarkCopyAlive(int fd);

// Whether a live run holds `name` in `folder`: its mark as a copy, or the
// claim of the archive that it took the place of and that waits under the
// hidden name until it is removed.
bool HeldByLiveRun(int folder, const std::string& name);

}  // namespace platform::posix
