// The real-time worker: applies slider changes that the commits leave pending,
// woken by each commit and by the stop request, and at least every 50 ms. A
// value that it could not make is tried again every 500 ms until it is made, a
// newer value is committed, the UI thread ends the tries (EndWorkerTries), the
// worker stops, or a minute has passed.
#pragma once

#include "opacity.h"

#include <windows.h>

struct Target;

DWORD WINAPI RealTimeWorker(LPVOID parameter);

// Asks the worker to end at the top of its next pass, and wakes it. The request
// is withdrawn when the worker ends on it, and the tries with it.
void RequestWorkerStop();

// For a commit in real-time mode, once its percentage is in the state: sets
// the target's flag for the worker and ends its idle wait. Before the first
// worker has started there is nothing to wake, and it looks at the flags first
// anyway.
void HandToWorker(const Target& target);

// The worker's tries of the target end at its next look: the dialog has
// applied the target by another path, or switched it or real time off.
void EndWorkerTries(const Target& target);

// For the UI thread's own application of a target: the worker's tries of it
// end, then the primitive applies `percent`; its answer.
bool ApplyBesideWorker(const Target& target, OpacityPercent percent);
