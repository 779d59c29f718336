// The fixed help text of the Help window, one string a line.
#pragma once

#include <string>
#include <vector>

namespace forms {

// The 45 lines, blanks at their ends included; the last two give the maker's
// mail and web addresses.
std::vector<std::string> HelpLines();

}  // namespace forms
