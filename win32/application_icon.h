// The application icon, made from its XPM drawing.
#pragma once

#include <windows.h>

// A new icon; the caller destroys it.
HICON MakeApplicationIcon();
