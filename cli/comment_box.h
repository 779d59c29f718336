// The comment box's text of a zelvora-cli run: from --comment or from the
// comment file, checked before any archive is touched.
#pragma once

#include <string>

#include "console_run_window.h"

struct CliOptions;

// The comment box's text in native form, or false with `message` saying
// why it is refused, in the message language.
bool CommentBoxText(const CliOptions& options, ConsoleIo& io, std::string& native,
                    std::string& message);
