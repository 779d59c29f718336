// The note of the About window: a short quotation and its author.
#pragma once

#include <string>
#include <vector>

namespace forms {

// Six lines of the quotation, the first three mostly in small letters and
// the last three in capitals, an empty line, and the author's name in
// capitals with a full stop.
std::vector<std::string> AboutNoteLines();

}  // namespace forms
