#include "layered_attributes.h"

namespace {

typedef BOOL (WINAPI* GetLayeredWindowAttributesProc)(HWND hwnd, COLORREF* key, BYTE* alpha,
                                                      DWORD* flags);

// Written once at the program's start, before any other thread runs; read only
// afterwards.
SetLayeredWindowAttributesProc gSetLayered = nullptr;
GetLayeredWindowAttributesProc gGetLayered = nullptr;

// A null module (USER32 not loaded, which cannot happen in these programs)
// makes GetProcAddress fail: the entry counts as missing.
FARPROC User32Procedure(const char* name)
{
    return GetProcAddress(GetModuleHandleW(L"USER32.DLL"), name);
}

// The constant alpha given for `percent` below 100.
BYTE AlphaFor(OpacityPercent percent)
{
    return static_cast<BYTE>(255 - FadeLevel(percent));
}

// SetWindowLongW answers the previous style, which may be 0: only the error
// code tells a failure.
bool WriteStyle(HWND hwnd, LONG style)
{
    SetLastError(ERROR_SUCCESS);
    return SetWindowLongW(hwnd, GWL_EXSTYLE, style) != 0 || GetLastError() == ERROR_SUCCESS;
}

}  // namespace

int FadeLevel(OpacityPercent percent)
{
    return ((100 - static_cast<int>(percent)) * 255) / 100;
}

void LookUpLayeredEntries()
{
    gSetLayered = reinterpret_cast<SetLayeredWindowAttributesProc>(
        reinterpret_cast<void*>(User32Procedure("SetLayeredWindowAttributes")));
    // Windows 2000 lacks it: there a layered window is changed again.
    gGetLayered = reinterpret_cast<GetLayeredWindowAttributesProc>(
        reinterpret_cast<void*>(User32Procedure("GetLayeredWindowAttributes")));
}

SetLayeredWindowAttributesProc ResolveLayeredAttributes()
{
    return gSetLayered;
}

bool HasOpacity(HWND hwnd, OpacityPercent percent)
{
    if (FadeLevel(percent) == 0)
        return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) == 0;
    if (gGetLayered == nullptr)
        return false;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // A colour key, or no alpha set yet, is not the constant alpha asked for.
    return gGetLayered(hwnd, &key, &alpha, &flags) != FALSE && flags == LWA_ALPHA &&
           alpha == AlphaFor(percent);
}

bool WriteOpacity(HWND hwnd, OpacityPercent percent)
{
    const LONG style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    if (FadeLevel(percent) == 0)
        return WriteStyle(hwnd, style & ~WS_EX_LAYERED);
    // The alpha goes out also after a failed style write, as the window may
    // have taken the style all the same.
    const bool styled = WriteStyle(hwnd, style | WS_EX_LAYERED);
    return gSetLayered(hwnd, 0, AlphaFor(percent), LWA_ALPHA) != FALSE && styled;
}
