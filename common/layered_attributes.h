// A window's layered attributes: the USER32 entries that read and write them,
// the fade level and alpha of a percent, and the window's state read and
// written directly. Nothing here waits: a window of another thread takes its
// style change in its own thread, which the caller may have to wait for (see
// window_change.h).
#pragma once

#include <windows.h>

// 0 (fully transparent) to 100 (opaque: the layered style is removed).
typedef BYTE OpacityPercent;

typedef BOOL (WINAPI* SetLayeredWindowAttributesProc)(HWND hwnd, COLORREF key, BYTE alpha,
                                                      DWORD flags);

// How far the window is faded: 255 for 0 %, down to 0 for 100 %.
int FadeLevel(OpacityPercent percent);

// Looks up SetLayeredWindowAttributes and GetLayeredWindowAttributes in the
// USER32 already loaded, once at the program's start. They are not imported,
// so that the programs start where the system lacks them.
void LookUpLayeredEntries();

// SetLayeredWindowAttributes as LookUpLayeredEntries found it; null where the
// system lacks it.
SetLayeredWindowAttributesProc ResolveLayeredAttributes();

// True when the window shows `percent` already: not layered for 100; layered
// with that alpha and LWA_ALPHA alone where the system tells the alpha
// (GetLayeredWindowAttributes, Windows XP on, which fails for a window that is
// not layered). Sends the window nothing.
bool HasOpacity(HWND hwnd, OpacityPercent percent);

// Gives the window `percent`: the layered style set or cleared, then the alpha,
// percent * 255 / 100 rounded up.
// Below 100 only once ResolveLayeredAttributes has found its entry. True when
// the system took every write; the callers that wait for the change look only
// at whether it was made, since a window that has gone meanwhile needs nothing.
bool WriteOpacity(HWND hwnd, OpacityPercent percent);
