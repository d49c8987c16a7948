// What a pass over windows that are already right cannot do with less: the
// three shell windows looked up once per pass and told apart by handle, and
// one GetLayeredWindowAttributes per other top-level window (which fails for a
// window that is not layered); a window found otherwise is given the style and
// the alpha by the bare calls. 50 % built in and nothing read from the store.
//
// The command line is the pause between passes in milliseconds, as Deriza's
// rate gives it; without one a single pass is made, and the exit code is its
// time in milliseconds, so that a pass's length is known apart from the
// process's start.
#include <windows.h>

#include <cstdlib>

namespace {

typedef BOOL (WINAPI* SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);
typedef BOOL (WINAPI* GetLayeredProc)(HWND, COLORREF*, BYTE*, DWORD*);

// 50 %, as the opacity primitive turns it into an alpha.
const BYTE kAlpha = 128;

SetLayeredProc gSetLayered = nullptr;
GetLayeredProc gGetLayered = nullptr;
HWND gShell[3] = {};

BOOL CALLBACK VisitWindow(HWND hwnd, LPARAM)
{
    if (hwnd == gShell[0] || hwnd == gShell[1] || hwnd == gShell[2])
        return TRUE;
    BYTE alpha = 0;
    DWORD flags = 0;
    if (gGetLayered(hwnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) != 0 && alpha == kAlpha)
        return TRUE;
    (void)SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    (void)gSetLayered(hwnd, 0, kAlpha, LWA_ALPHA);
    return TRUE;
}

void Pass()
{
    gShell[0] = FindWindowW(L"Shell_TrayWnd", nullptr);
    gShell[1] = FindWindowW(L"DV2ControlHost", nullptr);
    gShell[2] = FindWindowW(L"Progman", nullptr);
    (void)EnumWindows(VisitWindow, 0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    const HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    gSetLayered = reinterpret_cast<SetLayeredProc>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
    gGetLayered = reinterpret_cast<GetLayeredProc>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetLayeredWindowAttributes")));
    if (gSetLayered == nullptr || gGetLayered == nullptr)
        return -1;
    const int pause = std::atoi(commandLine);
    if (pause <= 0) {
        const DWORD start = GetTickCount();
        Pass();
        return static_cast<int>(GetTickCount() - start);
    }
    for (;;) {
        Pass();
        Sleep(static_cast<DWORD>(pause));
    }
}
