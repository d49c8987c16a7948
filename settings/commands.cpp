#include "commands.h"

#include "control_handles.h"
#include "resource.h"
#include "settings_state.h"
#include "store.h"
#include "system_version.h"
#include "text.h"
#include "working_folder.h"

#include <commctrl.h>

#include <memory>

namespace {

constexpr OpacityPercent kRecommendedTaskbar = 70;
constexpr OpacityPercent kRecommendedStartMenu = 75;
constexpr OpacityPercent kOpaque = 100;

// Moving the thumb sends no WM_HSCROLL, so the commit that follows is the only one.
void MoveThumb(HWND slider, OpacityPercent percent)
{
    (void)SendMessageW(slider, TBM_SETPOS, TRUE, percent);
}

// The percentage is applied on this thread before the switch changes, also in
// real-time mode: a commit that is not from a slider leaves nothing pending.
void SetBothTargets(OpacityPercent taskbarPercent, OpacityPercent startMenuPercent, bool enabled)
{
    gSettings.taskbarPercent.store(taskbarPercent, std::memory_order_relaxed);
    MoveThumb(gControls.IDC_TASKBAR_SLIDER, taskbarPercent);
    (void)CommitTaskbarPercent(false);
    gSettings.taskbarEnabled = enabled ? 1 : 0;
    (void)SetTaskbarEnable(false);

    // Windows 2000 has no start menu that could be made transparent.
    if (gSystemVersion.minor == 0)
        return;
    gSettings.startMenuPercent.store(startMenuPercent, std::memory_order_relaxed);
    MoveThumb(gControls.IDC_STARTMENU_SLIDER, startMenuPercent);
    (void)CommitStartMenuPercent(false);
    gSettings.startMenuEnabled = enabled ? 1 : 0;
    (void)SetStartMenuEnable(false);
}

}  // namespace

WCHAR* NewAutoStartEntry(LPCWSTR applierPath)
{
    // Unquoted, a path with blanks lets the system try each shorter prefix as a
    // program first (C:\Program.exe for C:\Program Files\...), at every log-on.
    WCHAR* entry = NewText(TextLength(applierPath) + 3);
    (void)wsprintfW(entry, L"\"%s\"", applierPath);
    return entry;
}

bool RouteCommand(WPARAM wParam)
{
    // Without BS_NOTIFY the check boxes and buttons send only BN_CLICKED, so the
    // notification code is not looked at.
    switch (LOWORD(wParam)) {
    case IDC_TASKBAR_ENABLE:
        (void)SetTaskbarEnable(true);
        return true;
    case IDC_STARTMENU_ENABLE:
        (void)SetStartMenuEnable(true);
        return true;
    case IDC_REALTIME_ENABLE:
        (void)SetRealTimeEnable(true);
        return true;
    case IDC_AUTOSTART_ENABLE:
        (void)ToggleAutoStart();
        return true;
    case IDC_APPLY_NOW:
        (void)ApplyNow();
        return true;
    case IDC_RECOMMENDED:
        (void)ApplyRecommended();
        return true;
    case IDC_RESTORE_ALL:
        (void)RestoreAll();
        return true;
    default:
        return false;
    }
}

void RouteHorizontalScroll(WPARAM wParam, LPARAM lParam)
{
    // A drag commits at every step and once more when it ends; keyboard and
    // channel clicks end with TB_ENDTRACK, after their own step codes.
    const WORD code = LOWORD(wParam);
    if (code != TB_THUMBTRACK && code != TB_ENDTRACK)
        return;
    const HWND sender = reinterpret_cast<HWND>(lParam);
    if (sender == gControls.IDC_TASKBAR_SLIDER)
        (void)CommitTaskbarPercent(true);
    else if (sender == gControls.IDC_STARTMENU_SLIDER)
        (void)CommitStartMenuPercent(true);
}

bool ApplyNow()
{
    try {
        bool result = true;
        if (gSettings.taskbarEnabled != 0 &&
            !ApplyOpacityToClass(L"Shell_TrayWnd",
                                 gSettings.taskbarPercent.load(std::memory_order_relaxed)))
            result = false;
        if (gSettings.startMenuEnabled != 0 &&
            !ApplyOpacityToClass(L"DV2ControlHost",
                                 gSettings.startMenuPercent.load(std::memory_order_relaxed)))
            result = false;
        return result;
    } catch (...) {
        return false;
    }
}

bool ApplyRecommended()
{
    try {
        SetBothTargets(kRecommendedTaskbar, kRecommendedStartMenu, true);
        return true;
    } catch (...) {
        return false;
    }
}

bool RestoreAll()
{
    try {
        SetBothTargets(kOpaque, kOpaque, false);
        return true;
    } catch (...) {
        return false;
    }
}

bool ToggleAutoStart()
{
    try {
        gSettings.autoStartEnabled = gSettings.autoStartEnabled == 0 ? 1 : 0;
        // The automatic check box has flipped its own mark already; set it again
        // so that the mark shows the flag.
        if (gSettings.autoStartEnabled == 0) {
            (void)SendMessageW(gControls.IDC_AUTOSTART_ENABLE, BM_SETCHECK, BST_UNCHECKED, 0);
            (void)RemoveStoredValue(Hive::Machine, RunKey, kAutoStartValueName);
            return true;
        }
        (void)SendMessageW(gControls.IDC_AUTOSTART_ENABLE, BM_SETCHECK, BST_CHECKED, 0);
        WCHAR* applierPath = nullptr;
        if (!BuildApplierPath(&applierPath))
            return true;  // no working folder: the box stays checked, nothing is written
        std::unique_ptr<WCHAR[]> path(applierPath);
        const std::unique_ptr<WCHAR[]> entry(NewAutoStartEntry(path.get()));
        path.reset();
        (void)WriteStoredText(Hive::Machine, RunKey, kAutoStartValueName, entry.get());
        return true;
    } catch (...) {
        return false;
    }
}
