// Host stand-in: the shell light-weight API subset that the programs and tests use.
#pragma once

#include <windows.h>

BOOL WINAPI PathFileExistsW(LPCWSTR path);
// Deletes a key with everything below it.
LSTATUS WINAPI SHDeleteKeyW(HKEY root, LPCWSTR subKey);
