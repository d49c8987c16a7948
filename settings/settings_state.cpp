#include "settings_state.h"

#include "control_handles.h"
#include "percent_text.h"
#include "realtime_worker.h"
#include "store.h"
#include "target.h"
#include "target_names.h"

#include <commctrl.h>

SettingsState gSettings;

namespace {

void Flip(std::uint8_t& flag)
{
    flag = flag == 0 ? 1 : 0;
}

void StoreSwitch(LPCWSTR valueName, std::uint8_t flag)
{
    (void)WriteStoredText(Hive::User, kSettingsKey, valueName, flag != 0 ? L"True" : L"False");
}

// The check boxes flip their own mark on a click; setting it again makes the mark
// follow the flag, also where a write or a flip failed.
void ShowCheck(HWND checkBox, std::uint8_t flag)
{
    (void)SendMessageW(checkBox, BM_SETCHECK, flag != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

}  // namespace

bool SetTargetEnable(const Target& target, bool toggle)
{
    if (toggle)
        Flip(target.enabled);
    StoreSwitch(target.names.enableValue, target.enabled);
    ShowCheck(target.checkBox, target.enabled);
    if (target.enabled == 0)
        EndWorkerTries(target);
    const BOOL enable = target.enabled != 0 ? TRUE : FALSE;
    (void)EnableWindow(target.label, enable);
    (void)EnableWindow(target.slider, enable);
    (void)EnableWindow(target.percentText, enable);
    return true;
}

bool SetTaskbarEnable(bool toggle)
{
    return SetTargetEnable(kTaskbarTarget, toggle);
}

bool SetStartMenuEnable(bool toggle)
{
    return SetTargetEnable(kStartMenuTarget, toggle);
}

bool SetRealTimeEnable(bool toggle)
{
    if (toggle)
        Flip(gSettings.realTimeEnabled);
    StoreSwitch(kRealTimeEnableValue, gSettings.realTimeEnabled);
    ShowCheck(gControls.realTimeEnable, gSettings.realTimeEnabled);
    if (gSettings.realTimeEnabled == 0) {
        for (const Target* target : kTargets)
            EndWorkerTries(*target);
    }
    // In real-time mode the worker applies every slider move; a button that
    // applies the same values again has nothing to add.
    (void)EnableWindow(gControls.applyNow, gSettings.realTimeEnabled != 0 ? FALSE : TRUE);
    return true;
}

bool SetKeepEnable(bool toggle)
{
    if (toggle)
        Flip(gSettings.keepEnabled);
    StoreSwitch(kKeepEnableValue, gSettings.keepEnabled);
    ShowCheck(gControls.keepEnable, gSettings.keepEnabled);
    return true;
}

void EnableKeepBox()
{
    (void)EnableWindow(gControls.keepEnable, gSettings.autoStartEnabled != 0 ? TRUE : FALSE);
}

bool CommitTargetPercent(const Target& target, bool fromSlider)
{
    // Only the low byte counts: the slider's range is 0..100.
    const std::uint8_t percent =
        static_cast<std::uint8_t>(SendMessageW(target.slider, TBM_GETPOS, 0, 0));
    target.percent.store(percent, std::memory_order_relaxed);
    {  // the text's buffer is gone before the window is touched
        PercentText text;
        if (!text.Allocate())
            return false;
        (void)text.Store(target.names.percentValue, percent);  // a failed write is not noticed
        text.Show(target.percentText, percent);
    }

    if (!fromSlider)
        return ApplyBesideWorker(target, percent);
    if (gSettings.realTimeEnabled != 0)
        HandToWorker(target);
    return true;
}

bool CommitTaskbarPercent(bool fromSlider)
{
    return CommitTargetPercent(kTaskbarTarget, fromSlider);
}

bool CommitStartMenuPercent(bool fromSlider)
{
    return CommitTargetPercent(kStartMenuTarget, fromSlider);
}
