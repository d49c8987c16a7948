// The system version, captured once when the process starts, before WinMain.
#pragma once

#include <windows.h>

struct SystemVersion {
    DWORD major;
    DWORD minor;
};

// 0.0 when the system does not answer.
SystemVersion CaptureSystemVersion();

extern SystemVersion gSystemVersion;

// Windows 2000 (minor version 0) has no start menu that could be made transparent.
inline bool StartMenuSupported()
{
    return gSystemVersion.minor != 0;
}
