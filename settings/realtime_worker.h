// The real-time worker: applies slider changes that the commits leave pending,
// woken by each commit and by the stop request, and at least every 50 ms.
#pragma once

#include <windows.h>

DWORD WINAPI RealTimeWorker(LPVOID parameter);

// Asks the worker to end at the top of its next pass, and wakes it. The request
// is withdrawn when the worker ends on it.
void RequestWorkerStop();

// Ends the worker's idle wait, for a flag just set. Before the first worker has
// started there is nothing to wake, and it looks at the flags first anyway.
void WakeWorker();
