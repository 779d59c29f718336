// What of a file name may reach a terminal as it is.
#pragma once

#include <string>

// The UTF-8 text with every control character (C0, DEL, C1) and every byte
// that is no part of a well-formed character written as \xHH, so that a name
// cannot move the cursor, clear the screen or talk to the terminal.
std::string EscapeControlCharacters(const std::string& utf8);
