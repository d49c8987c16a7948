#include "general_opacity.h"

#include "applier.h"
#include "store.h"
#include "stored_settings.h"
#include "system_version.h"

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
    // Only systems after Windows 2000 have a start menu of that class.
    return gSystemVersion.minor != 0 && hwnd == ExclusionSet.startMenu;
}

void LookUpExclusions()
{
    ExclusionSet.taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    ExclusionSet.startMenu = FindWindowW(L"DV2ControlHost", nullptr);
    ExclusionSet.desktop = FindWindowW(L"Progman", nullptr);
}

// A shell that starts again makes its taskbar and start menu anew, opaque and
// under new handles. Their stored targets are read again now, so that a change
// made in the settings program meanwhile counts.
void ApplyTargetsToNewShellWindows(const GeneralExclusions& seen)
{
    if (ExclusionSet.taskbar != nullptr && ExclusionSet.taskbar != seen.taskbar &&
        ApplyStoredTaskbar())
        CountSuccess();
    if (gSystemVersion.minor != 0 && ExclusionSet.startMenu != nullptr &&
        ExclusionSet.startMenu != seen.startMenu && ApplyStoredStartMenu())
        CountSuccess();
}

}  // namespace

bool ApplyGeneralOpacity(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                         LPCWSTR rateName)
{
    TextHolder text;
    try {
        if (!StoredSwitchIsOn(key, switchName, text))
            return false;
        // Optional, and read before the percent: an absent or invalid rate keeps
        // the pause of one second.
        BYTE rate = 0;
        if (ReadStoredPercent(key, rateName, text, &rate))
            generalRate = rate;
        if (!ReadStoredPercent(key, percentName, text, &generalPercent))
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
