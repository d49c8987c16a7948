// The one primitive that changes how transparent a window is. It may run on
// any thread; a change of a window of another thread is bounded (see
// window_change.h).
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

// False when no window of the class exists, when SetLayeredWindowAttributes is
// missing for a percent below 100, when the window's change was not made within
// its bound or could not be started (see ChangeWindowOpacity). The window is
// the shell's own one of the class.
bool ApplyOpacityToClass(LPCWSTR className, OpacityPercent percent);

// As ApplyOpacityToClass for a window the caller already has, with one answer
// check per thread in a pass (BeginChangePass); a window that has gone in the
// meantime still answers true.
bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent);

// True when the window shows `percent` already: not layered for 100; layered
// with that alpha and LWA_ALPHA alone where the system tells the alpha
// (GetLayeredWindowAttributes, Windows XP on). Sends the window nothing.
bool HasOpacity(HWND hwnd, OpacityPercent percent);

// Gives the window `percent`: the layered style set or cleared, then the alpha.
// `setLayered` is null only for 100.
void WriteOpacity(HWND hwnd, OpacityPercent percent, SetLayeredWindowAttributesProc setLayered);
