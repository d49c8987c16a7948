#include "shell_windows.h"

#include "text.h"

namespace {

// The shell's process: the owner of the desktop window that the shell has
// registered (SetShellWindow), or, where none is registered, of the topmost
// window of the desktop's class; 0 when neither is found.
DWORD ShellProcess()
{
    HWND desktop = GetShellWindow();
    if (desktop == nullptr)
        desktop = FindWindowW(kDesktopClass, nullptr);
    DWORD shell = 0;
    if (desktop != nullptr)
        (void)GetWindowThreadProcessId(desktop, &shell);  // 0 when it went away meanwhile
    return shell;
}

}  // namespace

HWND FindShellWindow(LPCWSTR className)
{
    const DWORD shell = ShellProcess();
    if (shell != 0) {
        for (HWND hwnd = FindWindowExW(nullptr, nullptr, className, nullptr); hwnd != nullptr;
             hwnd = FindWindowExW(nullptr, hwnd, className, nullptr)) {
            DWORD process = 0;
            (void)GetWindowThreadProcessId(hwnd, &process);
            if (process == shell)
                return hwnd;
        }
    }
    return FindWindowW(className, nullptr);
}

bool IsPolicyChange(LPARAM lParam)
{
    return lParam != 0 &&
           SameTextIgnoringCase(reinterpret_cast<LPCWSTR>(lParam), kPolicyChangeText);
}
