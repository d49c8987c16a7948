#include "system_version.h"

SystemVersion CaptureSystemVersion()
{
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info))
        return SystemVersion{0, 0};
    return SystemVersion{info.dwMajorVersion, info.dwMinorVersion};
}

// Set by the program's entry before WinMain runs; a constant until then, so
// that no constructor has to run first.
SystemVersion gSystemVersion = {0, 0};
