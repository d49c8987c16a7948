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
