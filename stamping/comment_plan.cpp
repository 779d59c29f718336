#include "comment_plan.h"

#include "comment_text.h"

namespace {

CommentPlan Ending(const ZipEndRecord& record, ArchiveOutcome outcome, const std::string& comment) {
  CommentPlan plan;
  plan.outcome = outcome;
  plan.keptLength = record.KeptLength();
  plan.tail += static_cast<char>(comment.size() & 0xFF);
  plan.tail += static_cast<char>((comment.size() >> 8) & 0xFF);
  plan.tail += comment;
  return plan;
}

CommentPlan Unchanged(ArchiveOutcome outcome) {
  CommentPlan plan;
  plan.outcome = outcome;
  return plan;
}

CommentPlan PlanOfMode(const ZipEndRecord& record, CommentMode mode, const std::string& comment) {
  const bool hasComment = record.commentLength > 0;
  const bool padded = record.paddingLength > 0;
  const bool tooLong = comment.size() > kMaxCommentBytes;
  switch (mode) {
    case CommentMode::Strip:
      if (padded) return Unchanged(ArchiveOutcome::Padded);
      if (!hasComment) return Unchanged(ArchiveOutcome::NothingToStrip);
      return Ending(record, ArchiveOutcome::Stripped, "");
    case CommentMode::Replace: {
      if (tooLong) return Unchanged(ArchiveOutcome::CommentTooLong);
      CommentPlan plan = Ending(record, ArchiveOutcome::Commented, comment);
      // A second run, or one after another at once, finds the comment that
      // the first gave: no copy rewrites the same bytes and moves the date.
      plan.sameBytes = !padded && record.comment == comment;
      return plan;
    }
    case CommentMode::AddWhereNone:
      break;
  }
  if (hasComment && !padded) return Unchanged(ArchiveOutcome::AlreadyCommented);
  if (padded) return Unchanged(ArchiveOutcome::Padded);
  if (tooLong) return Unchanged(ArchiveOutcome::CommentTooLong);
  return Ending(record, ArchiveOutcome::Commented, comment);
}

}  // namespace

// Every common reader must take the same record before and after: no other
// signature of an end record lies behind the one acted on, neither now nor
// in the new ending.
CommentPlan PlanComment(const ZipEndRecord& record, CommentMode mode, const std::string& comment) {
  if (!record.found) return Unchanged(ArchiveOutcome::NoEndRecord);
  if (record.laterSignature) return Unchanged(ArchiveOutcome::TwoEndRecords);
  CommentPlan plan = PlanOfMode(record, mode, comment);
  if (EndingHoldsSignature(record, plan.tail)) return Unchanged(ArchiveOutcome::TwoEndRecords);
  return plan;
}
