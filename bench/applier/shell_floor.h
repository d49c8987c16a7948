// The least work of giving a shell window its opacity, shared by the floors of
// Deriza's start and of the keeper: the window looked up by class, the check
// that another thread's window answers, then the style and the alpha by the
// bare calls.
#pragma once

#include <windows.h>

typedef BOOL (WINAPI* SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);

// The taskbar at 70 % and the start menu at 75 %, as Windows' alphas.
const BYTE kTaskbarAlpha = 179;
const BYTE kStartMenuAlpha = 192;

inline bool ApplyBare(LPCWSTR className, BYTE alpha)
{
    const HWND hwnd = FindWindowW(className, nullptr);
    if (!IsWindow(hwnd))
        return false;
    DWORD_PTR answer = 0;
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId() &&
        SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) == 0)
        return false;
    const SetLayeredProc setLayered = reinterpret_cast<SetLayeredProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"USER32.DLL"),
                                               "SetLayeredWindowAttributes")));
    if (setLayered == nullptr)
        return false;
    (void)SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    (void)setLayered(hwnd, 0, alpha, LWA_ALPHA);
    return true;
}

// Both targets; answers how many were given their opacity.
inline int ApplyBothBare()
{
    return (ApplyBare(L"Shell_TrayWnd", kTaskbarAlpha) ? 1 : 0) +
           (ApplyBare(L"DV2ControlHost", kStartMenuAlpha) ? 1 : 0);
}
