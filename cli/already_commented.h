// The hint after a run that left archives as they are for the comment they
// have: how many, and that --replace replaces it.
#pragma once

#include "console_run_window.h"

// Writes the hint to the message stream when the run's archives call for it.
void NoteAlreadyCommented(ConsoleIo& io);
