// The taskbar's and the start menu's stored targets as the applier makes them:
// applied at its start and at each shell restart, and each one that was not
// made (its window missing, its thread not answering its check, its write
// failed) tried again every 500 ms for a minute, and in every repeating
// all-windows pass until it is made.
#pragma once

#include <windows.h>

// Applies both targets (the start menu only after Windows 2000) as stored now,
// each success counted, and starts a minute of tries for those not made. At
// the start and at each shell restart.
void ApplyShellTargets();

// For a pause that began at `start` and lasts `milliseconds` (INFINITE: no
// end of its own), at each look: makes the tries that are due and answers how
// long to wait until the next look, the next try or the pause's end, whichever
// comes first; 0 once the pause is over; INFINITE while neither comes. A try
// is due 500 ms after the end of the last: each target not made is tried
// again, its stored values read right before; a target whose change a helper
// still has to make is not tried, and counts once made. No try is left once
// every target is made, or the minute is over.
DWORD TryWithinPause(DWORD start, DWORD milliseconds);

// Without the keeper: waits `milliseconds`, making the tries as they come due
// meanwhile; INFINITE waits until none is left. Between tries nothing runs.
void PauseTrying(DWORD milliseconds);

// At the repeating pass's start: the handles of the shell's windows as the
// start found them, so that only windows made later count as new.
void NoteShellWindows();

// Before every pass from the second: a taskbar or start menu under a new
// handle is not made for it; every target not made is tried, whatever the
// minute says.
void TryShellTargetsInPass();
