/*
 * Runs the shell's folder dialog and returns the path picked. BrowseForFolderWithShell hands the
 * address of the start folder to BrowserEvent through lParam; the callback runs inside that call,
 * so the string is still there. The callback selects the start folder and switches the OK button
 * as the selection changes.
 */
#include "folder_browser.h"

#include <shlobj.h>

#include "owned_handles.h"

std::function<void(HWND browser)> FolderBrowserOpened;

namespace {

// Virtual folders have no path, and SHGetPathFromIDListA then returns FALSE.
bool IsFileSystemFolder(LPCITEMIDLIST item) {
  char path[MAX_PATH];
  return item != nullptr && SHGetPathFromIDListA(item, path);
}

int CALLBACK BrowserEvent(HWND browser, UINT event, LPARAM item, LPARAM startFolder) {
  if (event == BFFM_INITIALIZED) {
    // Nothing is selected yet: "Tamam", and Enter with it, would take the
    // desktop.
    SendMessageA(browser, BFFM_ENABLEOK, 0, FALSE);
    const auto* start = reinterpret_cast<const std::string*>(startFolder);
    if (!start->empty()) {
      // Sent after the button is disabled, so that a selection change it raises can enable it
      // again. TRUE marks the argument as a path, not an item list.
      SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
    }
    if (FolderBrowserOpened) FolderBrowserOpened(browser);
  } else if (event == BFFM_SELCHANGED) {
    const bool folder = IsFileSystemFolder(reinterpret_cast<LPCITEMIDLIST>(item));
    SendMessageA(browser, BFFM_ENABLEOK, 0, folder ? TRUE : FALSE);
  }
  return 0;
}

}  // namespace

std::string BrowseForFolderWithShell(HWND owner, const std::string& startFolder) {
  ComPtr<IMalloc> allocator;
  if (SHGetMalloc(allocator.Receive()) != S_OK || allocator.get() == nullptr) return {};
  auto* path = static_cast<char*>(allocator->Alloc(MAX_PATH));
  std::string chosen;
  if (path != nullptr) {
    BROWSEINFOA browse{};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr;
    // One buffer serves twice: for the display name while the dialog runs, then for the full path.
    browse.pszDisplayName = path;
    browse.lpszTitle = "Dizin Seçin";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = BrowserEvent;
    browse.lParam = reinterpret_cast<LPARAM>(&startFolder);
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    if (item != nullptr) {
      if (SHGetPathFromIDListA(item, path)) chosen = path;
      // The returned item list belongs to the caller and goes back to the shell's allocator.
      allocator->Free(item);
    }
    allocator->Free(path);
  }
  return chosen;
}
