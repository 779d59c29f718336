// The system's folder browser (SHBrowseForFolderA), as "Dizin Seç" shows it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Shows the browser over `owner`: "Dizin Seçin" above the whole folder tree
// from the desktop down, nothing preselected, file-system folders only, no
// edit box and no button for a new folder. Returns the confirmed folder's
// full path (a drive root with its backslash), or "" on cancel or when the
// shell's allocator cannot be had.
std::string BrowseForFolderWithShell(HWND owner);

// Called with the browser's window once it is up; the tests drive the
// browser through it. Unset in the program.
extern std::function<void(HWND browser)> FolderBrowserOpened;
