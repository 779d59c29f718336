// An archive in memory read the way the end record locator reads a file.
#pragma once

#include <string>

#include "zip_end_record.h"

// Reads from `bytes`, which must outlive the reader.
ReadArchiveBytes ReaderOf(const std::string& bytes);
