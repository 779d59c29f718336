// AddZipComment: gives one archive the run's comment through a temporary copy,
// or what the run's mode asks instead (run_modes.h).
#pragma once

#include <cstdint>
#include <string>

#include "block_copy.h"
#include "folder_listing.h"
#include "run_window.h"

// Returns 0 when the call ran to its end, with or without the comment placed,
// or the error number when the archive could not be opened, its temporary
// file not created or the copy not put in its place. Raises EInOutError when
// reading, writing or closing fails; the archive is untouched then. A dry run
// opens the archive without changing it, reads its end record, counts and
// reports as the copy would, and makes no copy. `holder` is the walk's open
// folder that lists the archive, when it has one (file_system.h).
std::int32_t AddZipComment(const std::string& archivePath, const std::string& comment,
                           RunWindow& window, const platform::Folder* holder = nullptr);
