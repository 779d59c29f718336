// The title of the program's message boxes: the program file's name without
// its extension, as the toolkit gives an application that sets none.
#pragma once

#include <string>

std::string ApplicationTitle();
