// Windows reads ahead on its own as a file is read from its start: nothing
// is asked for.
#include "archive_read_ahead.h"

namespace platform {

struct ArchiveReadAhead::State {};

ArchiveReadAhead::ArchiveReadAhead() = default;
ArchiveReadAhead::~ArchiveReadAhead() = default;
void ArchiveReadAhead::Ask(const Folder&, const std::string&) {}

}  // namespace platform
