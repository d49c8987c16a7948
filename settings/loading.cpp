#include "loading.h"

#include "autostart_entry.h"
#include "commands.h"
#include "control_handles.h"
#include "entry_readings.h"
#include "percent_text.h"
#include "policy_run_list.h"
#include "policy_state.h"
#include "realtime_worker.h"
#include "settings_state.h"
#include "store.h"
#include "stored_settings.h"
#include "system_version.h"
#include "target.h"
#include "target_names.h"
#include "working_folder.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace {

const LPARAM kSliderRange = MAKELPARAM(0, 100);

// The holder is emptied after each judgement, so that every read starts empty.
// An absent switch leaves the flag at its start value.
void ReadSwitch(LPCWSTR valueName, TextHolder& text, std::uint8_t& flag)
{
    const StoredSwitch stored = ReadStoredSwitch(kSettingsKey, valueName, text);
    if (stored != StoredSwitch::Absent)
        flag = stored == StoredSwitch::On ? 1 : 0;
}

// True when the value is present, whether its text was taken or not.
bool ReadPercent(LPCWSTR valueName, TextHolder& text, std::atomic<std::uint8_t>& percent)
{
    BYTE value = 0;
    const StoredPercent stored = ReadStoredPercent(kSettingsKey, valueName, text, &value);
    if (stored == StoredPercent::Valid)
        percent.store(value, std::memory_order_relaxed);
    return stored != StoredPercent::Absent;
}

void SetSliderRange(HWND slider)
{
    (void)SendMessageW(slider, TBM_SETRANGE, TRUE, kSliderRange);
}

// The target's values as the dialog shows them: its start values, the user's
// own over them, and policy's over those. True when the user's percentage is
// present, whether its text was taken or not.
bool ReadTarget(const Target& target, TextHolder& text)
{
    target.percent.store(target.recommendedPercent, std::memory_order_relaxed);
    target.enabled = 1;
    ReadSwitch(target.names.enableValue, text, target.enabled);
    TakePolicySwitch(target.names.enableValue, target.enabled);
    // The legacy value counts only where the current one is absent.
    const bool present = ReadPercent(target.names.percentValue, text, target.percent);
    if (!present && target.legacyPercentValue != nullptr)
        (void)ReadPercent(target.legacyPercentValue, text, target.percent);
    TakePolicyPercent(target.names.percentValue, target.percent);
    return present;
}

// Shown on the slider and beside it; a switch that policy sets cannot be used.
void ShowTarget(const Target& target, PercentText& percentBuffer)
{
    ShowTargetEnable(target);
    (void)EnableWindow(target.checkBox, PolicySets(target.names.enableValue) ? FALSE : TRUE);
    const OpacityPercent percent = target.percent.load(std::memory_order_relaxed);
    MoveThumb(target, percent);
    percentBuffer.Show(target.percentText, percent);
}

void LoadTarget(const Target& target, TextHolder& text, PercentText& percentBuffer)
{
    const bool present = ReadTarget(target, text);
    (void)SetTargetEnable(target, false);
    SetSliderRange(target.slider);
    // Rewritten in its normal form, where policy does not set it.
    const bool stored = percentBuffer.Store(target.names.percentValue,
                                            target.percent.load(std::memory_order_relaxed));
    ShowTarget(target, percentBuffer);
    // The legacy value goes, so that an older text cannot come back later; but
    // only once its percentage stands under the new name: a program ended in
    // between, or a write that failed, then leaves the value twice rather than
    // not at all.
    if (target.legacyPercentValue != nullptr && (present || stored))
        (void)RemoveStoredValue(Hive::User, kSettingsKey, target.legacyPercentValue);
}

// The keep switch: on where never stored, so that a user who opens the dialog
// once gets an applier that stays at the next log-on, and sees the box checked.
void ReadKeep(TextHolder& text)
{
    gSettings.keepEnabled = 1;
    ReadSwitch(kKeepEnableValue, text, gSettings.keepEnabled);
    TakePolicySwitch(kKeepEnableValue, gSettings.keepEnabled);
}

// Windows 2000 has no start menu that could be made transparent. Its stored
// percentage is left alone for a later run on a system that has one.
void DisableStartMenu(PercentText& percentBuffer)
{
    const Target& target = kStartMenuTarget;
    target.percent.store(100, std::memory_order_relaxed);
    SetSliderRange(target.slider);
    MoveThumb(target, 100);
    percentBuffer.Show(target.percentText, 100);
    target.enabled = 0;
    (void)SetTargetEnable(target, false);
    (void)EnableWindow(target.checkBox, FALSE);
    // The notice lies over the three, so it is shown only once they are hidden.
    (void)ShowWindow(target.label, SW_HIDE);
    (void)ShowWindow(target.slider, SW_HIDE);
    (void)ShowWindow(target.percentText, SW_HIDE);
    (void)ShowWindow(gControls.startMenuUnsupported, SW_SHOW);
}

// An entry is judged by the files that it may start, so that the loading
// never points it at a file that the user did not choose and never removes
// another install's entry. One that names the applier beside the program, in
// any reading, is rewritten to the applier where it is there and removed where
// it is not. So is one whose file has surely gone (a folder moved or renamed).
// Any other entry is left as it is: one for another file that is there, a
// bare name that the shell looks for in its own folders, or one with
// environment strings, which may name another file for another user.
// False, here and in the two below, only when memory ran out.
bool JudgeAutoStartEntry(Hive hive, LPCWSTR applierPath, bool applierThere, TextHolder& text)
{
    if (!ReadAutoStartEntry(hive, text))
        return true;
    Answer replaced = EntryNamesFile(text.Text(), applierPath);
    if (replaced == Answer::No)
        replaced = EntryFileGone(text.Text());
    text.Release();
    if (replaced != Answer::Yes)
        return replaced != Answer::OutOfMemory;
    if (applierThere)
        return WriteAutoStartEntry(hive, applierPath) != Answer::OutOfMemory;
    (void)RemoveAutoStartEntry(hive);
    return true;
}

// Both entries for one file would start the applier twice at this user's
// log-on; the machine-wide one serves this user too.
bool RemoveDuplicateUserEntry(TextHolder& text)
{
    TextHolder machineEntry;
    if (!ReadAutoStartEntry(Hive::Machine, machineEntry) || !ReadAutoStartEntry(Hive::User, text))
        return true;
    const Answer shared = EntriesShareFile(machineEntry.Text(), text.Text());
    text.Release();
    if (shared == Answer::Yes)
        (void)RemoveAutoStartEntry(Hive::User);
    return shared != Answer::OutOfMemory;
}

// The box shows what is stored, also where a change was refused, or Windows'
// own policy Run list where that starts the applier beside the program. It
// can be used only where the applier lies there and that list does not
// start it. False only when memory ran out.
bool ShowAutoStartState(LPCWSTR applierPath, bool applierThere, TextHolder& text)
{
    const Answer byPolicy =
        applierPath != nullptr ? PolicyRunListNamesFile(applierPath) : Answer::No;
    if (byPolicy == Answer::OutOfMemory)
        return false;
    gAutoStartByPolicy = byPolicy == Answer::Yes;
    ShowAutoStart(gAutoStartByPolicy || AutoStartEntryPresent(text));
    (void)EnableWindow(gControls.autoStartEnable,
                       applierThere && !gAutoStartByPolicy ? TRUE : FALSE);
    return true;
}

// The applier beside the program: Yes with its path, and `there` true when it
// is there to be started from an entry.
Answer FindApplier(TextHolder& path, bool* there)
{
    const Answer built = BuildApplierPath(path);
    // An applier that could never be started from an entry counts as none.
    *there = built == Answer::Yes && IsStartablePath(path.Text()) && PathFileExistsW(path.Text());
    return built;
}

// Without a folder nothing can be judged, and the entries stay as they are.
// The entries of Windows' policy Run list are never judged: they are the
// administrator's.
bool LoadAutoStart(TextHolder& text)
{
    TextHolder path;
    bool applierThere = false;
    const Answer built = FindApplier(path, &applierThere);
    if (built == Answer::OutOfMemory)
        return false;
    const bool folder = built == Answer::Yes;
    if (folder) {
        for (const Hive hive : kAutoStartHives) {
            if (!JudgeAutoStartEntry(hive, path.Text(), applierThere, text))
                return false;
        }
        if (!RemoveDuplicateUserEntry(text))
            return false;
    }
    return ShowAutoStartState(folder ? path.Text() : nullptr, applierThere, text);
}

// The notice row stays empty where nothing is the administrator's: the
// dialog is as tall either way.
void ShowPolicyNotice()
{
    (void)ShowWindow(gControls.policyNotice,
                     AnyPolicySet() || gAutoStartByPolicy ? SW_SHOW : SW_HIDE);
}

}  // namespace

bool LoadSettingsIntoDialog()
{
    gSettings.autoStartEnabled = 0;
    gSettings.realTimeEnabled = 0;

    TextHolder text;
    PercentText percentBuffer;
    if (!percentBuffer.Allocate())
        return false;
    ReadPolicyState(text);

    LoadTarget(kTaskbarTarget, text, percentBuffer);
    if (StartMenuSupported())
        LoadTarget(kStartMenuTarget, text, percentBuffer);
    else
        DisableStartMenu(percentBuffer);

    ReadSwitch(kRealTimeEnableValue, text, gSettings.realTimeEnabled);
    (void)SetRealTimeEnable(false);

    ReadKeep(text);
    (void)SetKeepEnable(false);
    EnableKeepBox();

    const bool loaded = LoadAutoStart(text);
    ShowPolicyNotice();
    return loaded;
}

bool ReloadPolicySettings()
{
    TextHolder text;
    PercentText percentBuffer;
    if (!percentBuffer.Allocate())
        return false;
    ReadPolicyState(text);

    for (const Target* target : kTargets) {
        // Windows 2000's start menu keeps its notice.
        if (target == &kStartMenuTarget && !StartMenuSupported())
            continue;
        (void)ReadTarget(*target, text);
        // A target that policy switches off now is not the worker's to try.
        if (target->enabled == 0)
            EndWorkerTries(*target);
        ShowTarget(*target, percentBuffer);
    }
    ReadKeep(text);
    ShowKeepEnable();
    EnableKeepBox();

    TextHolder path;
    bool applierThere = false;
    const Answer built = FindApplier(path, &applierThere);
    if (built == Answer::OutOfMemory)
        return false;
    const bool shown =
        ShowAutoStartState(built == Answer::Yes ? path.Text() : nullptr, applierThere, text);
    ShowPolicyNotice();
    return shown;
}
