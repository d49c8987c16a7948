#include "loading.h"

#include "commands.h"
#include "control_handles.h"
#include "settings_state.h"
#include "store.h"
#include "stored_text.h"
#include "system_version.h"
#include "text.h"
#include "working_folder.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <memory>

namespace {

// "100%" and its terminator take 5; one unit to spare.
constexpr std::size_t kPercentTextUnits = 6;
const LPARAM kSliderRange = MAKELPARAM(0, 100);

// Older releases kept the taskbar's percentage under this name.
const WCHAR kLegacyPercentValue[] = L"Percents";

// The holder is emptied after each judgement, so that every read starts empty.
void ReadSwitch(LPCWSTR valueName, TextHolder& text, std::uint8_t& flag)
{
    if (!ReadStoredText(Hive::User, SettingsKey, valueName, text))
        return;
    flag = IsTrueText(text.Text()) ? 1 : 0;
    text.Release();
}

// True when the value is present, whether its text was taken or not.
bool ReadPercent(LPCWSTR valueName, TextHolder& text, std::atomic<std::uint8_t>& percent)
{
    if (!ReadStoredText(Hive::User, SettingsKey, valueName, text))
        return false;
    if (IsValidPercentText(text.Text()))
        percent.store(PercentTextValue(text.Text()), std::memory_order_relaxed);
    text.Release();
    return true;
}

void SetSliderRange(HWND slider)
{
    (void)SendMessageW(slider, TBM_SETRANGE, TRUE, kSliderRange);
}

void MoveThumb(HWND slider, OpacityPercent percent)
{
    (void)SendMessageW(slider, TBM_SETPOS, TRUE, percent);
}

void ShowPercent(HWND percentText, OpacityPercent percent, WCHAR* buffer)
{
    (void)wsprintfW(buffer, L"%d%%", static_cast<int>(percent));
    (void)SetWindowTextW(percentText, buffer);
}

// Rewrites the value in its normal form, then shows it on the slider and beside it.
void StoreAndShowPercent(LPCWSTR valueName, HWND slider, HWND percentText,
                         OpacityPercent percent, WCHAR* buffer)
{
    (void)wsprintfW(buffer, L"%d", static_cast<int>(percent));
    (void)WriteStoredText(Hive::User, SettingsKey, valueName, buffer);
    MoveThumb(slider, percent);
    ShowPercent(percentText, percent, buffer);
}

void LoadTaskbar(TextHolder& text, WCHAR* percentBuffer)
{
    ReadSwitch(L"Taskbar_Enable", text, gSettings.taskbarEnabled);
    (void)SetTaskbarEnable(false);
    SetSliderRange(gControls.IDC_TASKBAR_SLIDER);
    // The legacy value counts only where the current one is absent, and goes in
    // any case, so that an older text cannot come back later. It goes only once
    // its percentage is stored under the new name: a program ended in between
    // then leaves the value twice rather than not at all.
    if (!ReadPercent(L"Taskbar_Percents", text, gSettings.taskbarPercent))
        (void)ReadPercent(kLegacyPercentValue, text, gSettings.taskbarPercent);
    StoreAndShowPercent(L"Taskbar_Percents", gControls.IDC_TASKBAR_SLIDER,
                        gControls.IDC_TASKBAR_PERCENT,
                        gSettings.taskbarPercent.load(std::memory_order_relaxed), percentBuffer);
    (void)RemoveStoredValue(Hive::User, SettingsKey, kLegacyPercentValue);
}

void LoadStartMenu(TextHolder& text, WCHAR* percentBuffer)
{
    ReadSwitch(L"StartMenu_Enable", text, gSettings.startMenuEnabled);
    (void)SetStartMenuEnable(false);
    SetSliderRange(gControls.IDC_STARTMENU_SLIDER);
    (void)ReadPercent(L"StartMenu_Percents", text, gSettings.startMenuPercent);
    StoreAndShowPercent(L"StartMenu_Percents", gControls.IDC_STARTMENU_SLIDER,
                        gControls.IDC_STARTMENU_PERCENT,
                        gSettings.startMenuPercent.load(std::memory_order_relaxed),
                        percentBuffer);
}

// Windows 2000 has no start menu that could be made transparent. Its stored
// percentage is left alone for a later run on a system that has one.
void DisableStartMenu(WCHAR* percentBuffer)
{
    gSettings.startMenuPercent.store(100, std::memory_order_relaxed);
    SetSliderRange(gControls.IDC_STARTMENU_SLIDER);
    MoveThumb(gControls.IDC_STARTMENU_SLIDER, 100);
    ShowPercent(gControls.IDC_STARTMENU_PERCENT, 100, percentBuffer);
    gSettings.startMenuEnabled = 0;
    (void)SetStartMenuEnable(false);
    (void)EnableWindow(gControls.IDC_STARTMENU_ENABLE, FALSE);
    // The notice lies over the three, so it is shown only once they are hidden.
    (void)ShowWindow(gControls.IDC_STARTMENU_LABEL, SW_HIDE);
    (void)ShowWindow(gControls.IDC_STARTMENU_SLIDER, SW_HIDE);
    (void)ShowWindow(gControls.IDC_STARTMENU_PERCENT, SW_HIDE);
    (void)ShowWindow(gControls.IDC_STARTMENU_UNSUPPORTED, SW_SHOW);
}

// An entry is refreshed with the current applier path, so that it follows the
// folder that the program now runs from.
void LoadAutoStart(TextHolder& text)
{
    WCHAR* applierPath = nullptr;
    if (!BuildApplierPath(&applierPath)) {
        (void)EnableWindow(gControls.IDC_AUTOSTART_ENABLE, FALSE);
        return;
    }
    const std::unique_ptr<WCHAR[]> path(applierPath);
    if (!PathFileExistsW(path.get())) {
        (void)RemoveStoredValue(Hive::Machine, RunKey, kAutoStartValueName);
        (void)EnableWindow(gControls.IDC_AUTOSTART_ENABLE, FALSE);
        return;
    }
    if (!ReadStoredText(Hive::Machine, RunKey, kAutoStartValueName, text))
        return;
    text.Release();
    gSettings.autoStartEnabled = 1;
    (void)SendMessageW(gControls.IDC_AUTOSTART_ENABLE, BM_SETCHECK, BST_CHECKED, 0);
    const std::unique_ptr<WCHAR[]> entry(NewAutoStartEntry(path.get()));
    (void)WriteStoredText(Hive::Machine, RunKey, kAutoStartValueName, entry.get());
}

}  // namespace

bool LoadSettingsIntoDialog()
{
    try {
        gSettings.taskbarPercent.store(70, std::memory_order_relaxed);
        gSettings.startMenuPercent.store(75, std::memory_order_relaxed);
        gSettings.taskbarEnabled = 1;
        gSettings.startMenuEnabled = 1;
        gSettings.autoStartEnabled = 0;
        gSettings.realTimeEnabled = 0;

        TextHolder text;
        const std::unique_ptr<WCHAR[]> percentBuffer(NewText(kPercentTextUnits));

        LoadTaskbar(text, percentBuffer.get());
        if (gSystemVersion.minor != 0)
            LoadStartMenu(text, percentBuffer.get());
        else
            DisableStartMenu(percentBuffer.get());

        ReadSwitch(L"RealTime_Enable", text, gSettings.realTimeEnabled);
        (void)SetRealTimeEnable(false);

        LoadAutoStart(text);
        return true;
    } catch (...) {
        return false;
    }
}
