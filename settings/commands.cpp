#include "commands.h"

#include "autostart_entry.h"
#include "control_handles.h"
#include "keeper_window.h"
#include "policy_state.h"
#include "realtime_worker.h"
#include "resource.h"
#include "settings_state.h"
#include "store.h"
#include "system_version.h"
#include "target.h"
#include "working_folder.h"

#include <commctrl.h>

namespace {

constexpr OpacityPercent kOpaque = 100;

// Recommended: the target's recommended percentage, switched on; otherwise
// opaque and switched off. The percentage is applied on this thread before the
// switch changes, also in real-time mode: a commit that is not from a slider
// leaves nothing pending. What policy sets stays as policy sets it and is
// applied as it is; a target that policy switches off is left alone, as the
// applier leaves it.
void SetTarget(const Target& target, bool recommended)
{
    const bool switchByPolicy = PolicySets(target.names.enableValue);
    if (switchByPolicy && target.enabled == 0)
        return;
    if (!PolicySets(target.names.percentValue)) {
        const OpacityPercent percent = recommended ? target.recommendedPercent : kOpaque;
        target.percent.store(percent, std::memory_order_relaxed);
        MoveThumb(target, percent);
    }
    (void)CommitTargetPercent(target, false);
    if (!switchByPolicy)
        target.enabled = recommended ? 1 : 0;
    (void)SetTargetEnable(target, false);
}

// Recommended or restore; nothing in them can fail.
bool SetBothTargets(bool recommended)
{
    SetTarget(kTaskbarTarget, recommended);
    if (StartMenuSupported())
        SetTarget(kStartMenuTarget, recommended);
    return true;
}

// Without a working folder, or with an applier path that nothing could be
// started from, there is nothing worth writing. A user who may not write the
// machine-wide hive gets an entry of their own, which serves that user alone;
// the store tells only that a write failed, so any failure counts. False only
// when memory ran out.
bool RegisterAutoStart()
{
    TextHolder path;
    const Answer built = BuildApplierPath(path);
    if (built != Answer::Yes || !IsStartablePath(path.Text()))
        return built != Answer::OutOfMemory;
    const Answer machineWide = WriteAutoStartEntry(Hive::Machine, path.Text());
    if (machineWide == Answer::Yes) {
        // The machine-wide entry serves this user too; with both, the applier
        // would start twice at this user's log-on.
        (void)RemoveAutoStartEntry(Hive::User);
        return true;
    }
    if (machineWide == Answer::OutOfMemory)
        return false;
    // A refused write is not reported; only the want of memory ends the click.
    return WriteAutoStartEntry(Hive::User, path.Text()) != Answer::OutOfMemory;
}

// The keeper of this session, if one runs, ends at once rather than at its
// next look at the switch. Posted: the dialog does not wait for it.
bool CloseKeeper()
{
    const HWND keeper = FindWindowW(kKeeperClass, nullptr);
    return keeper == nullptr || PostMessageW(keeper, WM_CLOSE, 0, 0) != FALSE;
}

}  // namespace

void ShowAutoStart(bool on)
{
    gSettings.autoStartEnabled = on ? 1 : 0;
    (void)SendMessageW(gControls.autoStartEnable, BM_SETCHECK,
                       on ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableKeepBox();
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
    case IDC_KEEP_ENABLE:
        (void)ToggleKeep();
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
    // A drag sends TB_THUMBTRACK at every step; a key or a click on the channel
    // moves the thumb before it sends its own step code, and a held key or button
    // repeats it; every move ends with TB_ENDTRACK. Each step commits, a key's
    // as a drag's. TB_THUMBPOSITION only repeats where a drag was let go.
    switch (LOWORD(wParam)) {
    case TB_LINEUP:
    case TB_LINEDOWN:
    case TB_PAGEUP:
    case TB_PAGEDOWN:
    case TB_THUMBTRACK:
    case TB_TOP:
    case TB_BOTTOM:
    case TB_ENDTRACK:
        break;
    default:
        return;
    }
    const HWND sender = reinterpret_cast<HWND>(lParam);
    if (sender == gControls.taskbarSlider)
        (void)CommitTaskbarPercent(true);
    else if (sender == gControls.startMenuSlider)
        (void)CommitStartMenuPercent(true);
}

bool ApplyNow()
{
    bool result = true;
    for (const Target* target : kTargets) {
        if (target->enabled != 0 &&
            !ApplyBesideWorker(*target, target->percent.load(std::memory_order_relaxed)))
            result = false;
    }
    return result;
}

bool ApplyRecommended()
{
    return SetBothTargets(true);
}

bool RestoreAll()
{
    return SetBothTargets(false);
}

bool ToggleKeep()
{
    (void)SetKeepEnable(true);  // always true
    return gSettings.keepEnabled != 0 || CloseKeeper();
}

bool ToggleAutoStart()
{
    // Windows' own policy starts the applier; that list is not the user's.
    if (gAutoStartByPolicy) {
        ShowAutoStart(true);
        return true;
    }
    // The automatic check box has flipped its own mark already; set it again
    // so that the mark shows the flag.
    const bool on = gSettings.autoStartEnabled == 0;
    ShowAutoStart(on);
    if (on) {
        if (!RegisterAutoStart())
            return false;
    } else {
        for (const Hive hive : kAutoStartHives)
            (void)RemoveAutoStartEntry(hive);
    }
    // A user without administrator rights may not remove the machine-wide
    // entry, and without a startable path nothing was written: the flag and
    // the mark end as the entries are, whatever the click asked for.
    TextHolder text;
    ShowAutoStart(AutoStartEntryPresent(text));
    // Without an entry no applier starts at log-on, so none is to stay; the
    // keep switch keeps its value for a later tick.
    if (!on && gSettings.autoStartEnabled == 0)
        (void)CloseKeeper();
    return true;
}
