// ScanFolder: walks a folder tree depth first and stamps every ZIP-named file.
#pragma once

#include <cstdint>
#include <string>

#include "run_window.h"

// `path` is a folder with a closing separator (its entries are listed) or a
// path without one (the path itself is the single entry). Returns the number
// of ZIP-named files found; raises SubfolderCount and FileCount.
std::int32_t ScanFolder(const std::string& path, RunWindow& window);

// Whether a file name ends in "zip" in any mix of ASCII cases.
bool IsZipName(const std::string& name);
