// The folder that a chosen link leads to, as the walk should be given it;
// "" when the link leads to no folder. One file per platform.
#pragma once

#include <string>

std::string FolderBehindLink(const std::string& link);
