// Mistvane's working folder and the path of the start-up applier in it.
#pragma once

#include <windows.h>

// The current directory with a trailing backslash. True with a new buffer in
// `folder` that the caller frees with delete[]; false with `folder` null.
bool GetWorkingFolder(WCHAR** folder);

// The working folder followed by "Deriza.exe". True with a new buffer in `path`
// that the caller frees with delete[]; false with `path` null when there is no
// working folder. Throws std::bad_alloc, with `path` null, when the path itself
// cannot be allocated: that ends the caller's operation.
bool BuildApplierPath(WCHAR** path);
