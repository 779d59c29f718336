// ArchiveReadAhead: reads archives ahead of the walk, on threads of its own,
// so that the walk's first read of an archive seldom waits for the disk, and
// looks at each one's end record meanwhile: an archive whose bytes stay as
// they are is then reported without being opened again. It only reads: an
// entry that is not a regular file, or that cannot be looked at, is left
// alone, and nothing is ever reported from its threads.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "archive_outcomes.h"
#include "folder_listing.h"
#include "run_modes.h"

namespace platform {

class ArchiveReadAhead {
 public:
  // `comment` in `mode` is what the run makes of each archive; a dry run
  // (`looks` false) is only read ahead.
  ArchiveReadAhead(const std::string& comment, CommentMode mode, bool looks);
  // Waits for the reads it was asked for.
  ~ArchiveReadAhead();
  ArchiveReadAhead(const ArchiveReadAhead&) = delete;
  ArchiveReadAhead& operator=(const ArchiveReadAhead&) = delete;

  // The archive at `path`, listed by the open folder `folder`, is read and
  // looked at ahead, where its file system is a local disk's.
  void Ask(const Folder& folder, const std::string& path);

  // What becomes of the archive at `path` when a look ahead found that its
  // bytes stay as they are, and its name in the open folder `folder` leads
  // to that very file still, unchanged since (its identity, size,
  // modification and status change times). A look under way is waited
  // for. Nothing otherwise: no look was made (not a local disk, not a
  // regular file, a dry run, a read that failed, an archive the user may not
  // replace), the archive is to be copied, or it changed; the writer then
  // opens it as always. Asked once per archive.
  std::optional<ArchiveOutcome> OutcomeLeftAsItIs(const Folder& folder, const std::string& path);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
