// What Deriza's start cannot do with less: the two shell windows given their
// opacity with the calls the opacity primitive makes, the check that another
// thread's window answers included, the percentages built in and nothing read
// from the store.
#include <windows.h>

namespace {

typedef BOOL (WINAPI* SetLayeredProc)(HWND, COLORREF, BYTE, DWORD);

bool Apply(LPCWSTR className, BYTE alpha)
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

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int applied = 0;
    applied += Apply(L"Shell_TrayWnd", 179);
    applied += Apply(L"DV2ControlHost", 192);
    return applied;
}
