// Host stand-in's <sddl.h>: the SID as text.
#pragma once

#include <windows.h>

// The SID as "S-1-5-21-...", in a buffer that the caller frees with LocalFree.
BOOL WINAPI ConvertSidToStringSidW(PSID sid, LPWSTR* text);
