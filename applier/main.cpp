// Deriza, the start-up applier: no window and no user interface. It gives the
// taskbar and the start menu their stored opacity once, hands over to the
// all-windows pass, and ends with the number of successes as its exit code.
#include "applier.h"

#include "general_opacity.h"
#include "opacity.h"
#include "stored_settings.h"
#include "system_version.h"
#include "target_names.h"
#include "window_change.h"

#include <climits>

int SuccessCount = 0;

void CountSuccess()
{
    if (SuccessCount < INT_MAX)
        ++SuccessCount;
}

bool ApplyStoredTarget(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                       LPCWSTR className)
{
    // The holder frees what it holds on every way out.
    TextHolder text;
    OpacityPercent percent = 0;
    if (ReadStoredSwitch(key, switchName, text) != StoredSwitch::On ||
        ReadStoredPercent(key, percentName, text, &percent) != StoredPercent::Valid)
        return false;
    return ApplyOpacityToClass(className, percent);
}

bool ApplyStoredTarget(const TargetNames& target)
{
    return ApplyStoredTarget(kSettingsKey, target.enableValue, target.percentValue,
                             target.windowClass);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (gSystemVersion.major != 5)
        return SuccessCount;
    if (ApplyStoredTarget(kTaskbarNames))
        CountSuccess();
    if (StartMenuSupported() && ApplyStoredTarget(kStartMenuNames))
        CountSuccess();
    // With a nonzero rate this never returns; the process is ended from outside.
    if (ApplyGeneralOpacity(kSettingsKey, kGeneralEnableValue, kGeneralPercentValue,
                            kGeneralRateValue))
        CountSuccess();
    // A change still pending for a window that holds it does not keep the
    // process: it ends with the process.
    EndWindowChanges();
    return SuccessCount;
}
