#include "shell_windows.h"

HWND FindShellWindow(LPCWSTR className)
{
    DWORD shell = 0;
    const HWND desktop = FindWindowW(kDesktopClass, nullptr);
    if (desktop != nullptr)
        (void)GetWindowThreadProcessId(desktop, &shell);  // 0 when it went away meanwhile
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
