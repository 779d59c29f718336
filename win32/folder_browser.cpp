#include "folder_browser.h"

#include <shlobj.h>

std::function<void(HWND browser)> FolderBrowserOpened;

namespace {

int CALLBACK BrowserEvent(HWND browser, UINT event, LPARAM, LPARAM) {
  if (event == BFFM_INITIALIZED && FolderBrowserOpened) FolderBrowserOpened(browser);
  return 0;
}

}  // namespace

std::string BrowseForFolderWithShell(HWND owner) {
  IMalloc* allocator = nullptr;
  if (SHGetMalloc(&allocator) != S_OK || allocator == nullptr) return {};
  auto* path = static_cast<char*>(allocator->Alloc(MAX_PATH));
  std::string chosen;
  if (path != nullptr) {
    BROWSEINFOA browse{};
    browse.hwndOwner = owner;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = path;
    browse.lpszTitle = "Dizin Seçin";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = BrowserEvent;
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    if (item != nullptr) {
      if (SHGetPathFromIDListA(item, path)) chosen = path;
      allocator->Free(item);
    }
    allocator->Free(path);
  }
  allocator->Release();
  return chosen;
}
