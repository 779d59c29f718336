// Reading archives with Python's zipfile, a reader independent of ours.
#pragma once

#include <string>

// The archive comment as Python's zipfile reads it, decoded from
// Windows-1254 into UTF-8; throws when the archive cannot be read whole.
std::string ZipfileComment(const std::string& archivePath);
