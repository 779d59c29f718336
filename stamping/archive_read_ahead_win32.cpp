// Windows reads ahead on its own as a file is read from its start: nothing
// is asked for, and nothing looked at apart from the writer.
#include "archive_read_ahead.h"

namespace platform {

struct ArchiveReadAhead::State {};

ArchiveReadAhead::ArchiveReadAhead(const std::string&, CommentMode, bool) {}
ArchiveReadAhead::~ArchiveReadAhead() = default;
void ArchiveReadAhead::Ask(const Folder&, const std::string&) {}
std::optional<ArchiveOutcome> ArchiveReadAhead::OutcomeLeftAsItIs(const Folder&,
                                                                  const std::string&) {
  return std::nullopt;
}

}  // namespace platform
