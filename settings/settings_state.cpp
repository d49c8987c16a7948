#include "settings_state.h"

#include "control_handles.h"
#include "store.h"
#include "text.h"

#include <commctrl.h>

#include <memory>

SettingsState gSettings;

namespace {

// "100%" and its terminator take 5; one unit to spare.
constexpr std::size_t kPercentTextUnits = 6;

struct SwitchControls {
    HWND checkBox;
    HWND label;
    HWND slider;
    HWND percentText;
};

struct PercentTarget {
    std::atomic<std::uint8_t>& percent;
    std::atomic<std::uint8_t>& pending;
    HWND slider;
    HWND percentText;
    LPCWSTR valueName;
    LPCWSTR windowClass;
};

void Flip(std::uint8_t& flag)
{
    flag = flag == 0 ? 1 : 0;
}

void StoreSwitch(LPCWSTR valueName, std::uint8_t flag)
{
    (void)WriteStoredText(Hive::User, SettingsKey, valueName, flag != 0 ? L"True" : L"False");
}

// The check boxes flip their own mark on a click; setting it again makes the mark
// follow the flag, also where a write or a flip failed.
void ShowCheck(HWND checkBox, std::uint8_t flag)
{
    (void)SendMessageW(checkBox, BM_SETCHECK, flag != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

void ShowTargetSwitch(LPCWSTR valueName, std::uint8_t flag, const SwitchControls& controls)
{
    StoreSwitch(valueName, flag);
    ShowCheck(controls.checkBox, flag);
    const BOOL enable = flag != 0 ? TRUE : FALSE;
    (void)EnableWindow(controls.label, enable);
    (void)EnableWindow(controls.slider, enable);
    (void)EnableWindow(controls.percentText, enable);
}

bool CommitPercent(const PercentTarget& target, bool fromSlider)
{
    // Only the low byte counts: the slider's range is 0..100.
    const std::uint8_t percent =
        static_cast<std::uint8_t>(SendMessageW(target.slider, TBM_GETPOS, 0, 0));
    target.percent.store(percent, std::memory_order_relaxed);

    std::unique_ptr<WCHAR[]> text(NewText(kPercentTextUnits));
    (void)wsprintfW(text.get(), L"%d", static_cast<int>(percent));
    (void)WriteStoredText(Hive::User, SettingsKey, target.valueName, text.get());
    (void)wsprintfW(text.get(), L"%d%%", static_cast<int>(percent));
    (void)SetWindowTextW(target.percentText, text.get());
    text.reset();

    if (!fromSlider)
        return ApplyOpacityToClass(target.windowClass, percent);
    // The percentage above must be visible to the worker once it sees the flag.
    if (gSettings.realTimeEnabled != 0)
        target.pending.store(1, std::memory_order_release);
    return true;
}

}  // namespace

bool SetTaskbarEnable(bool toggle)
{
    try {
        if (toggle)
            Flip(gSettings.taskbarEnabled);
        ShowTargetSwitch(L"Taskbar_Enable", gSettings.taskbarEnabled,
                         SwitchControls{gControls.IDC_TASKBAR_ENABLE, gControls.IDC_TASKBAR_LABEL,
                                        gControls.IDC_TASKBAR_SLIDER,
                                        gControls.IDC_TASKBAR_PERCENT});
        return true;
    } catch (...) {
        return false;
    }
}

bool SetStartMenuEnable(bool toggle)
{
    try {
        if (toggle)
            Flip(gSettings.startMenuEnabled);
        ShowTargetSwitch(L"StartMenu_Enable", gSettings.startMenuEnabled,
                         SwitchControls{gControls.IDC_STARTMENU_ENABLE,
                                        gControls.IDC_STARTMENU_LABEL,
                                        gControls.IDC_STARTMENU_SLIDER,
                                        gControls.IDC_STARTMENU_PERCENT});
        return true;
    } catch (...) {
        return false;
    }
}

bool SetRealTimeEnable(bool toggle)
{
    try {
        if (toggle)
            Flip(gSettings.realTimeEnabled);
        StoreSwitch(L"RealTime_Enable", gSettings.realTimeEnabled);
        ShowCheck(gControls.IDC_REALTIME_ENABLE, gSettings.realTimeEnabled);
        // In real-time mode the worker applies every slider move; a button that
        // applies the same values again has nothing to add.
        (void)EnableWindow(gControls.IDC_APPLY_NOW, gSettings.realTimeEnabled != 0 ? FALSE : TRUE);
        return true;
    } catch (...) {
        return false;
    }
}

bool CommitTaskbarPercent(bool fromSlider)
{
    try {
        return CommitPercent(PercentTarget{gSettings.taskbarPercent, gSettings.taskbarPending,
                                           gControls.IDC_TASKBAR_SLIDER,
                                           gControls.IDC_TASKBAR_PERCENT, L"Taskbar_Percents",
                                           L"Shell_TrayWnd"},
                             fromSlider);
    } catch (...) {
        return false;
    }
}

bool CommitStartMenuPercent(bool fromSlider)
{
    try {
        return CommitPercent(PercentTarget{gSettings.startMenuPercent, gSettings.startMenuPending,
                                           gControls.IDC_STARTMENU_SLIDER,
                                           gControls.IDC_STARTMENU_PERCENT, L"StartMenu_Percents",
                                           L"DV2ControlHost"},
                             fromSlider);
    } catch (...) {
        return false;
    }
}
