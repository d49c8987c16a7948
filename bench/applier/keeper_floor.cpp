// What a keeper for the session cannot do with less: both shell windows given
// their opacity by the bare calls, then one hidden top-level window and a
// message loop that gives them their opacity again at every "TaskbarCreated"
// and ends at WM_CLOSE. Its exit code is the count of windows given their
// opacity.
#include "shell_floor.h"

namespace {

const WCHAR kClass[] = L"HazeKeeperFloor";

UINT gTaskbarCreated = 0;
int gApplied = 0;

LRESULT CALLBACK FloorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == gTaskbarCreated) {
        gApplied += ApplyBothBare();
        return 0;
    }
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    gTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = FloorProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClass;
    if (gTaskbarCreated == 0 || RegisterClassW(&windowClass) == 0 ||
        CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                        nullptr) == nullptr)
        return 0;
    gApplied = ApplyBothBare();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        (void)DispatchMessageW(&message);
    return gApplied;
}
