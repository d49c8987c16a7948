// The entry point of both programs, in place of the C run-time's start-up:
// the programs use nothing of the C run-time that needs one, and have no static
// constructor or destructor for it to run (the build checks the link map).
#include "system_version.h"

#include <windows.h>

namespace {

// WinMain's command line: the process's, without the program's name and the
// blanks after it. A quoted name ends at its closing quotation mark, as the
// shell quotes a path with blanks.
LPSTR ArgumentsOf(LPSTR line)
{
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"')
            ++line;
        if (*line == '"')
            ++line;
    } else {
        while (static_cast<unsigned char>(*line) > ' ')
            ++line;
    }
    while (*line != '\0' && static_cast<unsigned char>(*line) <= ' ')
        ++line;
    return line;
}

}  // namespace

// Named to the linker as the entry (cmake/WindowsTargets.cmake). Windows calls
// it with no arguments the program reads, and it never returns.
extern "C" void ProgramEntry()
{
    gSystemVersion = CaptureSystemVersion();
    // Filled whole by the call, which cannot fail.
    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    const int showCommand =
        (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : SW_SHOWDEFAULT;
    ExitProcess(static_cast<UINT>(
        WinMain(GetModuleHandleW(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), showCommand)));
}
