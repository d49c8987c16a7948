// The one primitive that changes how transparent a window is. It may run on
// any thread; a change of a window of another thread is bounded (see
// window_change.h), and the window's layered attributes are read and written
// below that (see layered_attributes.h).
#pragma once

#include "layered_attributes.h"

#include <windows.h>

// False when no window of the class exists, when SetLayeredWindowAttributes is
// missing for a percent below 100, when the window's change was not made within
// its bound or could not be started (see ChangeWindowOpacity). The window is
// the shell's own one of the class; where `window` is given, it gets that
// window, or null where none exists.
bool ApplyOpacityToClass(LPCWSTR className, OpacityPercent percent, HWND* window = nullptr);

// As ApplyOpacityToClass for a window that a pass (BeginChangePass) has found
// without `percent` (HasOpacity), with one answer check per thread in the
// pass; a window that has gone in the meantime still answers true.
bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent);
