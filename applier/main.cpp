// Deriza, the start-up applier: no user interface. It gives the taskbar and the
// start menu their stored opacity once, hands over to the all-windows pass,
// stays as the session's keeper where that is switched on, and ends with the
// number of successes as its exit code.
#include "applier.h"

#include "general_opacity.h"
#include "keeper.h"
#include "opacity.h"
#include "shell_windows.h"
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

namespace {

TargetOutcome ApplyTarget(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                          LPCWSTR className)
{
    // The holder frees what it holds on every way out.
    TextHolder text;
    OpacityPercent percent = 0;
    if (ReadStoredSwitch(key, switchName, text) != StoredSwitch::On ||
        ReadStoredPercent(key, percentName, text, &percent) != StoredPercent::Valid)
        return TargetOutcome::NotApplied;
    if (ApplyOpacityToClass(className, percent))
        return TargetOutcome::Applied;
    return FindShellWindow(className) == nullptr ? TargetOutcome::WindowMissing
                                                 : TargetOutcome::Failed;
}

}  // namespace

TargetOutcome ApplyTarget(const TargetNames& target)
{
    return ApplyTarget(kSettingsKey, target.enableValue, target.percentValue,
                       target.windowClass);
}

unsigned ApplyTargets(unsigned targets)
{
    unsigned missing = 0;
    const struct {
        unsigned bit;
        const TargetNames& names;
    } kOrder[] = {{kTaskbarTarget, kTaskbarNames}, {kStartMenuTarget, kStartMenuNames}};
    for (const auto& target : kOrder) {
        if ((targets & target.bit) == 0 ||
            (target.bit == kStartMenuTarget && !StartMenuSupported()))
            continue;
        const TargetOutcome outcome = ApplyTarget(target.names);
        if (outcome == TargetOutcome::Applied)
            CountSuccess();
        else if (outcome == TargetOutcome::WindowMissing)
            missing |= target.bit;
    }
    return missing;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (gSystemVersion.major != 5)
        return SuccessCount;
    StartWindowChanges();
    // Before the application, so that a shell that starts meanwhile is seen.
    const bool keeping = StartKeeper();
    const unsigned missing = ApplyTargets(kBothTargets);
    if (keeping)
        RetryMissingTargets(missing);
    // With a nonzero rate this returns only once the keeper is to end;
    // without a keeper the process is ended from outside.
    if (ApplyGeneralOpacity(kSettingsKey, kGeneralEnableValue, kGeneralPercentValue,
                            kGeneralRateValue))
        CountSuccess();
    if (keeping && !KeepUntilEnd())
        return SuccessCount;  // the session ends: nothing may wait
    // No window is left half changed: the process ends only once every change
    // that it started has ended, however long the window's thread takes.
    CountSuccesses(FinishWindowChanges());
    return SuccessCount;
}
