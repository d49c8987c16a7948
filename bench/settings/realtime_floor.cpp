// What a drag step in real-time mode cannot do with less: the settings dialog's
// own template, and on every step of the taskbar slider the taskbar given the
// step's alpha by the bare calls on the dialog's thread, without a store, a
// label, a worker or a bound on the taskbar's thread.
#include "resource.h"

#include <windows.h>
#include <commctrl.h>

namespace {

// The settings program's slider range, and a start away from the drag's first step.
const LPARAM kSliderRange = MAKELPARAM(0, 100);
constexpr int kStartPercent = 50;

void OnTaskbarSlider(HWND slider, WORD code)
{
    // The codes that the settings program commits on: each drag step and its end.
    if (code != TB_THUMBTRACK && code != TB_ENDTRACK)
        return;
    const LRESULT percent = SendMessageW(slider, TBM_GETPOS, 0, 0);
    // The step is timed at the taskbar; a drag stays below 100 %.
    const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    const LONG style = GetWindowLongW(taskbar, GWL_EXSTYLE);
    if ((style & WS_EX_LAYERED) == 0)
        (void)SetWindowLongW(taskbar, GWL_EXSTYLE, style | WS_EX_LAYERED);
    (void)SetLayeredWindowAttributes(taskbar, 0, static_cast<BYTE>((percent * 255 + 99) / 100),
                                     LWA_ALPHA);
}

INT_PTR CALLBACK FloorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        (void)SendDlgItemMessageW(dialog, IDC_TASKBAR_SLIDER, TBM_SETRANGE, TRUE, kSliderRange);
        (void)SendDlgItemMessageW(dialog, IDC_TASKBAR_SLIDER, TBM_SETPOS, TRUE, kStartPercent);
        return TRUE;
    case WM_HSCROLL:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_TASKBAR_SLIDER))
            OnTaskbarSlider(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        (void)DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        PostQuitMessage(0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    (void)InitCommonControlsEx(&controls);  // without it the dialog fails below
    const HWND dialog =
        CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), nullptr, FloorDialogProc, 0);
    if (dialog == nullptr)
        return 1;
    (void)ShowWindow(dialog, showCommand);
    (void)UpdateWindow(dialog);
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        (void)TranslateMessage(&message);
        (void)DispatchMessageW(&message);
    }
    return 0;
}
