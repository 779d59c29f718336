// FolderToWalk: the walk's input for a folder that the user chose.
#pragma once

#include <string>

// A chosen folder that is a link to a folder is followed once: the walk then
// lists what it leads to, given with its closing separator, and follows no
// link below it. Any other choice is walked as it stands.
std::string FolderToWalk(const std::string& chosen);
