// The one primitive that changes how transparent a window is. It keeps no state
// and may run on any thread.
#pragma once

#include <windows.h>

// 0 (fully transparent) to 100 (opaque: the layered style is removed).
typedef BYTE OpacityPercent;

typedef BOOL (WINAPI* SetLayeredWindowAttributesProc)(HWND hwnd, COLORREF key, BYTE alpha,
                                                      DWORD flags);

// How far the window is faded: 255 for 0 %, down to 0 for 100 %.
int FadeLevel(OpacityPercent percent);

// The constant alpha given for `percent` below 100: percent * 255 / 100 rounded up.
BYTE AlphaFor(OpacityPercent percent);

// SetLayeredWindowAttributes from the USER32 already loaded, looked up anew at
// every call; null where the system lacks it.
SetLayeredWindowAttributesProc ResolveLayeredAttributes();

// False when no window of the class exists, when its window belongs to another
// thread that does not answer within a second, when SetLayeredWindowAttributes
// is missing for a percent below 100, or on an unexpected failure.
bool ApplyOpacityToClass(LPCWSTR className, OpacityPercent percent);

// As ApplyOpacityToClass for a window the caller already has; a window that has
// gone in the meantime still answers true, one whose thread does not answer false.
bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent);
