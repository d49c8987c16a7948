// The real-time worker: applies slider changes that the commits leave pending.
#pragma once

#include <windows.h>

DWORD WINAPI RealTimeWorker(LPVOID parameter);

// Asks the worker to end at the top of its next pass. The request is withdrawn
// when the worker ends on it.
void RequestWorkerStop();
