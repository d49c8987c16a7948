// What one all-windows pass cannot do with less: every top-level window but the
// shell's given the layered style and an alpha by the bare calls, without an
// answer check, a bound or a look at what the window has already; the percent
// built in and nothing read from the store.
#include <windows.h>

namespace {

typedef BOOL (WINAPI* SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);

SetLayeredProc gSetLayered = nullptr;
int gApplied = 0;

BOOL CALLBACK ApplyToWindow(HWND hwnd, LPARAM)
{
    WCHAR className[32];
    if (GetClassNameW(hwnd, className, 32) == 0 || lstrcmpiW(className, L"Shell_TrayWnd") == 0 ||
        lstrcmpiW(className, L"DV2ControlHost") == 0 || lstrcmpiW(className, L"Progman") == 0)
        return TRUE;
    (void)SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    (void)gSetLayered(hwnd, 0, 102, LWA_ALPHA);
    ++gApplied;
    return TRUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    gSetLayered = reinterpret_cast<SetLayeredProc>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"USER32.DLL"), "SetLayeredWindowAttributes")));
    if (gSetLayered == nullptr)
        return 0;
    (void)EnumWindows(ApplyToWindow, 0);
    return gApplied + 1;
}
