// Mistvane's working folder, the folder of its own program file, and the path
// of the start-up applier in it.
#pragma once

#include "text.h"

#include <windows.h>

// The folder that holds the program file, with its trailing backslash,
// wherever the program was started from. True with the folder in `folder`;
// false with `folder` empty.
bool GetWorkingFolder(TextHolder& folder);

// The working folder followed by "Deriza.exe". Yes with the path in `path`;
// No, with `path` empty, when there is no working folder (also for want of
// memory for the folder); OutOfMemory, with `path` empty, when the path itself
// cannot be allocated.
Answer BuildApplierPath(TextHolder& path);

// True when the system can start a program from `path`.
bool IsStartablePath(LPCWSTR path);
