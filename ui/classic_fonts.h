// The classic Windows faces that Debian's fonts-wine offers, made known to
// the program's font lookup.
#pragma once

// Adds the free bitmap "MS Sans Serif" of fonts-wine, where it is
// installed. Debian keeps it out of the system's font list (it lies outside
// the font folders, and bitmap faces are rejected there), so the program
// adds it for itself. Without it the windows use the current font.
void RegisterClassicFonts();
