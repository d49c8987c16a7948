// The keeper: with "Keep_Enable" on, the applier stays after its application
// for the rest of the session and gives the taskbar and the start menu their
// stored values again whenever the shell starts again, and the values that
// policy sets whenever Windows has written them anew. One per session.
#pragma once

#include <windows.h>

// The keeper's hidden top-level window while the keeper runs; null otherwise.
extern HWND gKeeperWindow;

// At the start, before the application: true when "Keep_Enable" is on, this
// process took the session's keeper object and the keeper's window exists.
// False for a run that applies and ends: the switch off, another keeper
// running (or refused to this user), or no window to be had.
bool StartKeeper();

// The pause between two passes of the all-windows pass, in which the shell's
// targets not made are tried as their tries come due: without the keeper a
// wait that runs nothing else; with it, a wait for messages, answered as they
// come, that ends when the pause is over. False, at once, once the keeper is
// to end.
bool PauseBetweenPasses(DWORD milliseconds);

// True once after the keeper has answered a policy change, for the
// all-windows pass to read its values anew.
bool TakeSettingsChange();

// Serves the shell's restarts, policy's changes and the tries of the shell's
// targets not made until the keeper is to end, then closes the keeper's window
// and object. False when the session ends, where Windows may
// end the process at any moment, so that nothing may wait any more.
bool KeepUntilEnd();
