/*
 * Every value starts empty, false or zero before the first run.
 */
#include "program_values.h"

std::string ChosenFolder;
std::string CommentText;
bool StopRequested = false;
TRunCounters RunCounters;
