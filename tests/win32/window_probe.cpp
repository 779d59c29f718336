// window_probe: where zelvora.exe's controls are on the screen, for the
// end-to-end runs that click them with the real pointer.
//   window_probe control CAPTION   the centre of the visible control CAPTION: "x y"
//   window_probe window CAPTION    the window that holds it, frame included: "x y w h"
//   window_probe edit -            the centre of the first visible edit control: "x y"
// Exits with 1 when no visible window titled "Zelvora" holds such a control.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct Search {
  const char* caption;
  bool edit = false;  // any edit control, whatever its text
  HWND control = nullptr;
};

bool IsEdit(HWND control) {
  char name[16] = {};
  GetClassNameA(control, name, sizeof name);
  return lstrcmpiA(name, "Edit") == 0;
}

BOOL CALLBACK FindControl(HWND child, LPARAM search) {
  auto* s = reinterpret_cast<Search*>(search);
  char text[256] = {};
  GetWindowTextA(child, text, sizeof text);
  const bool wanted = s->edit ? IsEdit(child) : std::strcmp(text, s->caption) == 0;
  if (IsWindowVisible(child) && wanted) {
    s->control = child;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindInWindow(HWND window, LPARAM search) {
  char title[64] = {};
  GetWindowTextA(window, title, sizeof title);
  if (!IsWindowVisible(window) || std::strcmp(title, "Zelvora") != 0) return TRUE;
  EnumChildWindows(window, FindControl, search);
  return reinterpret_cast<Search*>(search)->control == nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Search search{argv[2], std::strcmp(argv[1], "edit") == 0};
  EnumWindows(FindInWindow, reinterpret_cast<LPARAM>(&search));
  if (search.control == nullptr) return 1;
  RECT place{};
  if (std::strcmp(argv[1], "window") != 0) {
    GetWindowRect(search.control, &place);
    std::printf("%ld %ld\n", (place.left + place.right) / 2, (place.top + place.bottom) / 2);
  } else {
    GetWindowRect(GetAncestor(search.control, GA_ROOT), &place);
    std::printf("%ld %ld %ld %ld\n", place.left, place.top, place.right - place.left,
                place.bottom - place.top);
  }
  return 0;
}
