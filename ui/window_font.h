// The font of the windows and their controls.
#pragma once

#include <QFont>

// The system's sans serif at 8 points, regular: the role that "MS Sans
// Serif" 8 has on Windows.
QFont WindowFont();
