#include "system_version.h"

SystemVersion CaptureSystemVersion()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return SystemVersion{0, 0};
    return SystemVersion{info.dwMajorVersion, info.dwMinorVersion};
}

// A dynamic initialiser, so the version is known before WinMain runs.
SystemVersion gSystemVersion = CaptureSystemVersion();
