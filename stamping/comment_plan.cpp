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

}  // namespace

CommentPlan PlanComment(const ZipEndRecord& record, CommentMode mode, const std::string& comment) {
  if (!record.found) return Refused();
  const bool hasComment = record.commentLength > 0;
  const bool padded = record.paddingLength > 0;
  switch (mode) {
    case CommentMode::Strip:
      if (padded) return Refused();
      if (!hasComment) return Unchanged(CommentOutcome::NothingToStrip);
      return Ending(record, CommentOutcome::Stripped, "");
    case CommentMode::Replace:
      if (comment.size() > kMaxCommentBytes) return Refused();
      return Ending(record, CommentOutcome::Commented, comment);
    case CommentMode::AddWhereNone:
      break;
  }
  if (hasComment && !padded) return Unchanged(CommentOutcome::AlreadyCommented);
  if (hasComment || padded || comment.size() > kMaxCommentBytes) return Refused();
  return Ending(record, CommentOutcome::Commented, comment);
}
