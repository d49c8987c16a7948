// The all-windows pass: one common opacity for every top-level window but the
// taskbar, the desktop and (after Windows 2000) the start menu, once or again
// and again at the stored rate.
#pragma once

#include "opacity.h"

#include <windows.h>

// The pause between two passes in units of 10 ms, 0 for a single pass. 100
// (one second) unless a valid stored rate replaces it.
extern BYTE generalRate;

// The opacity that every window of a pass gets.
extern OpacityPercent generalPercent;

// Windows that the pass leaves alone, looked up anew before every pass. A class
// without a window gives a null handle, which matches no window.
struct GeneralExclusions {
    HWND taskbar;
    HWND startMenu;
    HWND desktop;
};
extern GeneralExclusions ExclusionSet;

// Reads the switch, the rate and the percent under `key` in the user's hive and
// makes the passes. True after the single pass of a zero rate; false when the
// switch is not on, the percent is missing or invalid, or on a failure. With a
// nonzero rate it does not return. Each window given the opacity adds one to
// SuccessCount. From the second pass on, a taskbar or start menu found under a
// new handle first gets its stored target again, which counts as well.
bool ApplyGeneralOpacity(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                         LPCWSTR rateName);

// EnumWindows callback of a pass; the parameter is not looked at. Always TRUE,
// so that every enumeration runs through all windows.
BOOL CALLBACK GeneralEnumProc(HWND hwnd, LPARAM parameter);
