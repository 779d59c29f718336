// The Turkish catalog as the program under test has it: the file that the
// build compiled, or on Windows the bytes built into the program.
#pragma once

#include <string>

std::string TurkishCatalogOfTheBuild();
