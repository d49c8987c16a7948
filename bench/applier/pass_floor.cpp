// What a first application of the all-windows pass cannot do with less: the
// three shell windows looked up once and told apart by handle, the check that
// a window's thread answers made once per thread, then the style and the alpha
// of every other top-level window by the bare calls, without a bound or a look
// at what the window has already; 50 % built in and nothing read from the store.
#include <windows.h>

namespace {

typedef BOOL (WINAPI* SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);

// 50 %, as the opacity primitive turns it into an alpha.
const BYTE kAlpha = 128;
const int kMaxThreads = 64;

SetLayeredProc gSetLayered = nullptr;
HWND gShell[3] = {};
DWORD gAnswered[kMaxThreads] = {};
int gAnsweredCount = 0;
int gApplied = 0;

// A thread beyond the table's room is asked again for each of its windows.
bool Answers(DWORD thread, HWND hwnd)
{
    for (int i = 0; i < gAnsweredCount; ++i) {
        if (gAnswered[i] == thread)
            return true;
    }
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) == 0)
        return false;
    if (gAnsweredCount < kMaxThreads)
        gAnswered[gAnsweredCount++] = thread;
    return true;
}

BOOL CALLBACK ApplyToWindow(HWND hwnd, LPARAM)
{
    if (hwnd == gShell[0] || hwnd == gShell[1] || hwnd == gShell[2])
        return TRUE;
    const DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    if (thread != GetCurrentThreadId() && !Answers(thread, hwnd))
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
    return gApplied + 1;
}
