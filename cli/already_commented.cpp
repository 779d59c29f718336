/*
 * Turns the count of archives left alone for their comment into one flushed message, while the
 * modes of that run are still set.
 */
#include "already_commented.h"

#include <string>

#include "archive_outcomes.h"
#include "messages.h"
#include "run_modes.h"

void NoteAlreadyCommented(ConsoleIo& io) {
  const std::int32_t count = OutcomeCounters.AlreadyCommentedCount;
  // Under Replace or Strip, advice to use --replace would make no sense.
  if (count == 0 || RunModes.comment != CommentMode::AddWhereNone) return;
  io.messages << "zelvora-cli: "
              << Fill(Tr("archives that already had a comment: %s; they are left as they are, "
                         "and --replace replaces their comment"),
                      {std::to_string(count)})
              << '\n'
              << std::flush;
}
