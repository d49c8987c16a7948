#include "general_opacity.h"

#include "applier.h"
#include "store.h"
#include "stored_settings.h"
#include "system_version.h"
#include "target_names.h"

BYTE generalRate = 100;
OpacityPercent generalPercent = 100;
GeneralExclusions ExclusionSet = {nullptr, nullptr, nullptr};

namespace {

// Rate units are 10 ms, so the pause runs from 10 ms to one second.
constexpr DWORD kRateUnitMs = 10;

bool IsExcluded(HWND hwnd)
{
    if (hwnd == ExclusionSet.taskbar || hwnd == ExclusionSet.desktop)
        return true;
    return StartMenuSupported() && hwnd == ExclusionSet.startMenu;
}

void LookUpExclusions()
{
    ExclusionSet.taskbar = FindWindowW(kTaskbarNames.windowClass, nullptr);
    ExclusionSet.startMenu = FindWindowW(kStartMenuNames.windowClass, nullptr);
    ExclusionSet.desktop = FindWindowW(L"Progman", nullptr);
}

// A shell that starts again makes its taskbar and start menu anew, opaque and
// under new handles. Their stored targets are read again now, so that a change
// made in the settings program meanwhile counts.
void ApplyTargetsToNewShellWindows(const GeneralExclusions& seen)
{
    if (ExclusionSet.taskbar != nullptr && ExclusionSet.taskbar != seen.taskbar &&
        ApplyStoredTarget(kTaskbarNames))
        CountSuccess();
    if (StartMenuSupported() && ExclusionSet.startMenu != nullptr &&
        ExclusionSet.startMenu != seen.startMenu && ApplyStoredTarget(kStartMenuNames))
        CountSuccess();
}

}  // namespace

bool ApplyGeneralOpacity(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                         LPCWSTR rateName)
{
    TextHolder text;
    try {
        if (ReadStoredSwitch(key, switchName, text) != StoredSwitch::On)
            return false;
        // Optional, and read before the percent: an absent or invalid rate keeps
        // the pause of one second.
        BYTE rate = 0;
        if (ReadStoredPercent(key, rateName, text, &rate) == StoredPercent::Valid)
            generalRate = rate;
        if (ReadStoredPercent(key, percentName, text, &generalPercent) != StoredPercent::Valid)
            return false;

        // The one-shot start has just given the shell windows found here their
        // targets; only windows made after this look-up are new.
        LookUpExclusions();
        for (;;) {
            // Every window is visited whatever the callback met; nothing to learn here.
            (void)EnumWindows(GeneralEnumProc, 0);
            if (generalRate == 0)
                return true;
            Sleep(generalRate * kRateUnitMs);
            const GeneralExclusions seen = ExclusionSet;
            LookUpExclusions();
            ApplyTargetsToNewShellWindows(seen);
        }
    } catch (...) {
        return false;
    }
}

BOOL CALLBACK GeneralEnumProc(HWND hwnd, LPARAM)
{
    // Called from inside EnumWindows: no exception may cross back into it.
    try {
        if (!IsExcluded(hwnd) && ApplyOpacityToWindow(hwnd, generalPercent))
            CountSuccess();
    } catch (...) {
        // The window is not counted, and the enumeration goes on.
    }
    return TRUE;
}
