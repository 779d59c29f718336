// The application icon, from the program's resources.
#pragma once

#include <windows.h>

// The icon at size x size pixels, shared: nobody destroys it.
HICON ApplicationIcon(int size);
