/*
 * Loads from the running program's own module; the result is null when loading fails.
 */
#include "application_icon.h"

#include "application_icon_id.h"

HICON ApplicationIcon(int size) {
  return static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr),
                                       MAKEINTRESOURCEA(APPLICATION_ICON), IMAGE_ICON, size, size,
                                       LR_SHARED));
}
