#include "comment_plan.h"

#include "comment_text.h"

namespace {

CommentPlan Ending(const ZipEndRecord& record, CommentOutcome outcome, const std::string& comment) {
  CommentPlan plan;
  plan.outcome = outcome;
  plan.keptLength = record.KeptLength();
  plan.tail += static_cast<char>(comment.size() & 0xFF);
  plan.tail += static_cast<char>((comment.size() >> 8) & 0xFF);
  plan.tail += comment;
  return plan;
}

CommentPlan Unchanged(CommentOutcome outcome) {
  CommentPlan plan;
  plan.outcome = outcome;
  return plan;
}

CommentPlan Refused() { return Unchanged(CommentOutcome::Refused); }

CommentPlan PlanOfMode(const ZipEndRecord& record, CommentMode mode, const std::string& comment) {
  if (!record.found) return Refused();
  const bool hasComment = record.commentLength > 0;
  const bool padded = record.paddingLength > 0;
  switch (mode) {
    case CommentMode::Strip:
      if (padded) return Refused();
      if (!hasComment) return Unchanged(CommentOutcome::NothingToStrip);
      return Ending(record, CommentOutcome::Stripped, "");
    case CommentMode::Replace: {
      if (comment.size() > kMaxCommentBytes) return Refused();
      CommentPlan plan = Ending(record, CommentOutcome::Commented, comment);
      // A second run, or one after another at once, finds the comment that
      // the first gave: no copy rewrites the same bytes and moves the date.
      plan.sameBytes = !padded && record.comment == comment;
      return plan;
    }
    case CommentMode::AddWhereNone:
      break;
  }
  if (hasComment && !padded) return Unchanged(CommentOutcome::AlreadyCommented);
  if (hasComment || padded || comment.size() > kMaxCommentBytes) return Refused();
  return Ending(record, CommentOutcome::Commented, comment);
}

// Every common reader takes the same record before and after: no other
// signature of an end record lies behind the one acted on, neither now nor
// in the new ending.
bool ReadersAgree(const ZipEndRecord& record, const CommentPlan& plan) {
  return !record.laterSignature && !EndingHoldsSignature(record, plan.tail);
}

}  // namespace

CommentPlan PlanComment(const ZipEndRecord& record, CommentMode mode, const std::string& comment) {
  CommentPlan plan = PlanOfMode(record, mode, comment);
  if (plan.outcome == CommentOutcome::Refused || ReadersAgree(record, plan)) return plan;
  return Refused();
}
