// Deriza, the start-up applier: no user interface. It gives the taskbar and the
// start menu their stored opacity once, hands over to the all-windows pass,
// stays as the session's keeper where that is switched on, and ends with the
// number of successes as its exit code.
#include "applier.h"

#include "general_opacity.h"
#include "keeper.h"
#include "opacity.h"
#include "shell_targets.h"
#include "stored_settings.h"
#include "system_version.h"
#include "target_names.h"
#include "window_change.h"

#include <climits>

int SuccessCount = 0;

void CountSuccesses(int count)
{
    SuccessCount = count < INT_MAX - SuccessCount ? SuccessCount + count : INT_MAX;
}

void CountSuccess()
{
    CountSuccesses(1);
}

TargetOutcome ApplyTarget(const TargetNames& target, HWND* window, OpacityPercent* percent)
{
    // The holder frees what it holds on every way out.
    TextHolder text;
    if (ReadSettingSwitch(kSettingsKey, target.enableValue, text) != StoredSwitch::On ||
        ReadSettingPercent(kSettingsKey, target.percentValue, text, percent) !=
            StoredPercent::Valid)
        return TargetOutcome::NotApplied;
    if (ApplyOpacityToClass(target.windowClass, *percent, window))
        return TargetOutcome::Applied;
    return *window == nullptr ? TargetOutcome::WindowMissing : TargetOutcome::Failed;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (gSystemVersion.major != 5)
        return SuccessCount;
    StartWindowChanges();
    // Before the application, so that a shell that starts meanwhile is seen.
    const bool keeping = StartKeeper();
    ApplyShellTargets();
    // The targets not made are tried again in the pauses of a repeating pass.
    // With a nonzero rate this returns only once the keeper is to end;
    // without a keeper the process is ended from outside.
    if (ApplyGeneralOpacity(kSettingsKey, kGeneralEnableValue, kGeneralPercentValue,
                            kGeneralRateValue))
        CountSuccess();
    if (keeping) {
        if (!KeepUntilEnd())
            return SuccessCount;  // the session ends: nothing may wait
    } else {
        PauseTrying(INFINITE);
    }
    // No window is left half changed: the process ends only once every change
    // that it started has ended, however long the window's thread takes.
    CountSuccesses(FinishWindowChanges());
    return SuccessCount;
}
