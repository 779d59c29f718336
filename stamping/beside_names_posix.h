// The run's hidden files beside an archive (".<pid>-<n>-VEXA.temp"): the
// copy, the archive's second name while its copy takes its place, and the
// empty files of the probe. Numbered on through the run, so that names of
// files that wait (an old archive until its folder is synced) are never
// tried first by the next one; a name that exists is passed over, never
// replaced or opened.
#pragma once

#include <string>

#include "file_system.h"

namespace platform::posix {

// A new empty file, readable by its owner only, under the next free name.
ErrorCode CreateHiddenBeside(int folder, File& file, std::string& name);

// A second, hidden name for the file `from` (relative to `folder`); with
// `from` empty, for the unnamed file open as `fd`.
ErrorCode LinkHiddenBeside(int folder, const std::string& from, int fd, std::string& name);

}  // namespace platform::posix
