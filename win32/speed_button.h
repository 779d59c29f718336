// TSpeedButton: a button drawn raised that never takes the keyboard focus. A
// flat one shows its raised border only while the pointer is over it. A
// click reaches the parent as WM_COMMAND with BN_CLICKED, as a push button's.
#pragma once

#include <windows.h>

extern const char* const kSpeedButtonClass;
// Window style bit of a flat speed button.
constexpr DWORD kSpeedButtonFlat = 0x0001;

void RegisterSpeedButtonClass();
