// What a first application of the all-windows pass cannot do with less: the
// three shell windows looked up once and told apart by handle, then the style
// and the alpha of every other top-level window by the bare calls, with no
// check that the window's thread answers, no bound, no table and no look at
// what the window has already; 50 % built in and nothing read from the store.
#include <windows.h>

namespace {

typedef BOOL (WINAPI* SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);

// 50 %, as Windows' alpha of a half-opaque window.
const BYTE kAlpha = 128;

SetLayeredProc gSetLayered = nullptr;
HWND gShell[3] = {};
int gApplied = 0;

BOOL CALLBACK ApplyToWindow(HWND hwnd, LPARAM)
{
    if (hwnd == gShell[0] || hwnd == gShell[1] || hwnd == gShell[2])
        return TRUE;
    (void)SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    (void)gSetLayered(hwnd, 0, kAlpha, LWA_ALPHA);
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
    gShell[0] = FindWindowW(L"Shell_TrayWnd", nullptr);
    gShell[1] = FindWindowW(L"DV2ControlHost", nullptr);
    gShell[2] = FindWindowW(L"Progman", nullptr);
    (void)EnumWindows(ApplyToWindow, 0);
    // Deriza counts the pass as one success besides its windows.
    return gApplied + 1;
}
