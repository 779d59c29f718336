// The system's folder browser (SHBrowseForFolderA), as "Dizin Seç" shows it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Shows the browser over `owner`: "Dizin Seçin" above the whole folder tree
// from the desktop down, file-system folders only, no edit box and no button
// for a new folder. It opens at `startFolder` (the folder last chosen), or
// with nothing selected when that is "" or gone; "Tamam" takes a folder only
// once one is selected. Returns the confirmed folder's full path (a drive
// root with its backslash), or "" on cancel or when the shell's allocator
// cannot be had.
std::string BrowseForFolderWithShell(HWND owner, const std::string& startFolder = "");

// Called with the browser's window once it is up; the tests drive the
// browser through it. Unset in the program.
extern std::function<void(HWND browser)> FolderBrowserOpened;
