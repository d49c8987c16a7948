#include "settings_state.h"

#include "control_handles.h"
#include "percent_text.h"
#include "policy_state.h"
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

// A switch that policy sets is never written: the user's own value stays for
// the day the policy is withdrawn.
void StoreSwitch(LPCWSTR valueName, std::uint8_t flag)
{
    if (PolicySets(valueName))
        return;
    (void)WriteStoredText(Hive::User, kSettingsKey, valueName, flag != 0 ? L"True" : L"False");
}

// The check boxes flip their own mark on a click; setting it again makes the mark
// follow the flag, also where a write or a flip failed.
void ShowCheck(HWND checkBox, std::uint8_t flag)
{
    (void)SendMessageW(checkBox, BM_SETCHECK, flag != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Policy's value is not the user's to flip, whatever reaches the switch.
void FlipUnlessPolicySets(LPCWSTR valueName, std::uint8_t& flag)
{
    if (!PolicySets(valueName))
        Flip(flag);
}

}  // namespace

void ShowTargetEnable(const Target& target)
{
    ShowCheck(target.checkBox, target.enabled);
    // A percentage that policy sets stays greyed, switched on or off.
    const BOOL enable =
        target.enabled != 0 && !PolicySets(target.names.percentValue) ? TRUE : FALSE;
    (void)EnableWindow(target.label, enable);
    (void)EnableWindow(target.slider, enable);
    (void)EnableWindow(target.percentText, enable);
}

void ShowKeepEnable()
{
    ShowCheck(gControls.keepEnable, gSettings.keepEnabled);
}

bool SetTargetEnable(const Target& target, bool toggle)
{
    if (toggle)
        FlipUnlessPolicySets(target.names.enableValue, target.enabled);
    StoreSwitch(target.names.enableValue, target.enabled);
    if (target.enabled == 0)
        EndWorkerTries(target);
    ShowTargetEnable(target);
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
        FlipUnlessPolicySets(kKeepEnableValue, gSettings.keepEnabled);
    StoreSwitch(kKeepEnableValue, gSettings.keepEnabled);
    ShowKeepEnable();
    return true;
}

void EnableKeepBox()
{
    (void)EnableWindow(gControls.keepEnable,
                       gSettings.autoStartEnabled != 0 && !PolicySets(kKeepEnableValue) ? TRUE
                                                                                     : FALSE);
}

bool CommitTargetPercent(const Target& target, bool fromSlider)
{
    // A greyed slider takes no input, but its position is policy's all the same.
    if (PolicySets(target.names.percentValue))
        MoveThumb(target, target.percent.load(std::memory_order_relaxed));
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
