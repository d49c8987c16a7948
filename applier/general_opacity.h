// The all-windows pass: one common opacity for every top-level window but those
// of the taskbar's, the desktop's and (after Windows 2000) the start menu's
// classes, once or again and again at the stored rate.
#pragma once

#include "opacity.h"

#include <windows.h>

// The pause between two passes in units of 10 ms, 0 for a single pass. 100
// (one second) unless a valid stored rate replaces it.
extern BYTE generalRate;

// The opacity that every window of a pass gets.
extern OpacityPercent generalPercent;

// Reads the switch, the rate and the percent, as policy or else the user's
// values under `key` set them, and makes the passes. True after the single
// pass of a zero rate; false when the switch is not on, the percent is missing
// or invalid, or the rate is stored as another type than text. With a nonzero
// rate it returns, true, only once the keeper is to end (see
// PauseBetweenPasses) or a policy change answered in a pause has switched the
// passes off or taken their percent, and without a keeper not at all; a
// policy change that keeps them on gives the passes from the next one on its
// values. The keeper's own
// window stays out of the passes. Each window given the opacity adds one to
// SuccessCount, a window handed to a helper once it is made. From the second
// pass on, a shell target not made, also at the start, and a shell taskbar or
// start menu found under a new handle, gets its stored target in every pass
// until that has been made once for the handle, which counts as well (see
// TryShellTargetsInPass).
bool ApplyGeneralOpacity(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                         LPCWSTR rateName);
