// PlanComment: what the writer makes of one archive, decided from its end
// record before anything is copied.
#pragma once

#include <cstdint>
#include <string>

#include "archive_outcomes.h"
#include "run_modes.h"
#include "zip_end_record.h"

struct CommentPlan {
  ArchiveOutcome outcome = ArchiveOutcome::NoEndRecord;
  // When the bytes change: the archive's first `keptLength` bytes stay, and
  // `tail` (the comment length field and the comment) follows them.
  std::uint64_t keptLength = 0;
  std::string tail;
  // The new comment is the one the archive has: it counts, and stays as it is.
  bool sameBytes = false;

  bool ChangesBytes() const { return !sameBytes && RowOf(outcome).rewritesArchive; }
};

CommentPlan PlanComment(const ZipEndRecord& record, CommentMode mode, const std::string& comment);
