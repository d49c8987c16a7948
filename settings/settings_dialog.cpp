#include "settings_dialog.h"

#include "commands.h"
#include "control_handles.h"
#include "error_box.h"
#include "loading.h"
#include "resource.h"
#include "shell_restart.h"
#include "shell_windows.h"
#include "single_dialog.h"
#include "ui_language.h"

ControlHandles gControls;
HWND gSettingsDialog = nullptr;

const ControlLookup kControlLookups[kControlCount] = {
    {IDC_TASKBAR_ENABLE, &ControlHandles::taskbarEnable},
    {IDC_STARTMENU_ENABLE, &ControlHandles::startMenuEnable},
    {IDC_STARTMENU_UNSUPPORTED, &ControlHandles::startMenuUnsupported},
    {IDC_TASKBAR_LABEL, &ControlHandles::taskbarLabel},
    {IDC_STARTMENU_LABEL, &ControlHandles::startMenuLabel},
    {IDC_TASKBAR_SLIDER, &ControlHandles::taskbarSlider},
    {IDC_STARTMENU_SLIDER, &ControlHandles::startMenuSlider},
    {IDC_TASKBAR_PERCENT, &ControlHandles::taskbarPercent},
    {IDC_STARTMENU_PERCENT, &ControlHandles::startMenuPercent},
    {IDC_REALTIME_ENABLE, &ControlHandles::realTimeEnable},
    {IDC_AUTOSTART_ENABLE, &ControlHandles::autoStartEnable},
    {IDC_APPLY_NOW, &ControlHandles::applyNow},
    {IDC_RECOMMENDED, &ControlHandles::recommended},
    {IDC_RESTORE_ALL, &ControlHandles::restoreAll},
    {IDC_KEEP_ENABLE, &ControlHandles::keepEnable},
    {IDC_POLICY_NOTICE, &ControlHandles::policyNotice},
};

namespace {

void InitialiseDialog(HWND dialog)
{
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN));
    (void)SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    (void)SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));

    LookUpControls(dialog);
    bool failed = false;
    for (const ControlLookup& lookup : kControlLookups) {
        if (gControls.*lookup.field == nullptr) {
            ShowErrorBox(dialog, kStartError);
            failed = true;
            break;
        }
    }
    // The loading runs also without a control: an operation on a null handle does nothing.
    if (!LoadSettingsIntoDialog()) {
        ShowErrorBox(dialog, kStartError);
        failed = true;
    }
    // The quit request waits until every box has been shown: a message box's own
    // loop ends at once when it finds a quit request, so a second box would vanish.
    if (failed)
        PostQuitMessage(0);
}

// The close button, Alt+F4 and Esc take this one way out.
void CloseDialog(HWND dialog)
{
    (void)DestroyWindow(dialog);
}

}  // namespace

int SettingsDialogTemplate()
{
    return gEnglishTexts ? IDD_MAIN_ENGLISH : IDD_MAIN;
}

void LookUpControls(HWND dialog)
{
    for (const ControlLookup& lookup : kControlLookups)
        gControls.*lookup.field = GetDlgItem(dialog, lookup.id);
}

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        gSettingsDialog = nullptr;
        ReleaseTheDialog();
        PostQuitMessage(0);
        return TRUE;
    case WM_CLOSE:
        CloseDialog(dialog);
        return TRUE;
    case WM_INITDIALOG:
        gSettingsDialog = dialog;
        PublishTheDialog(dialog);
        InitialiseDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        // The dialog manager's answer to Esc. Enter sends IDOK where no push
        // button has the focus, and the dialog has no default button, so the
        // routing leaves IDOK alone.
        if (LOWORD(wParam) == IDCANCEL) {
            CloseDialog(dialog);
            return TRUE;
        }
        return RouteCommand(wParam) ? TRUE : FALSE;
    case WM_HSCROLL:
        RouteHorizontalScroll(wParam, lParam);
        return TRUE;
    case WM_SETTINGCHANGE:
        // Windows' policy client broadcasts "Policy" once it has written the
        // policy keys anew; nobody looks at the answer of a broadcast.
        if (IsPolicyChange(lParam))
            (void)ReloadPolicySettings();
        return TRUE;
    default:
        // A registered message has no number before run time, so no case of its own.
        return AnswerTaskbarCreated(message) ? TRUE : FALSE;
    }
}
