#include "general_opacity.h"

#include "applier.h"
#include "keeper.h"
#include "shell_windows.h"
#include "store.h"
#include "stored_settings.h"
#include "system_version.h"
#include "target_names.h"
#include "window_change.h"

BYTE generalRate = 100;
OpacityPercent generalPercent = 100;
ShellTargets gShellTargets = {nullptr, nullptr};

namespace {

// Rate units are 10 ms, so the pause runs from 10 ms to one second.
constexpr DWORD kRateUnitMs = 10;

// Longer than every class name compared here; a longer name is cut and matches none.
constexpr int kClassNameUnits = 32;

void LookUpShellTargets()
{
    gShellTargets.taskbar = FindShellWindow(kTaskbarNames.windowClass);
    gShellTargets.startMenu = FindShellWindow(kStartMenuNames.windowClass);
}

// A shell that starts again makes its taskbar and start menu anew, opaque and
// under new handles. Their stored targets are read again now, so that a change
// made in the settings program meanwhile counts. Another program's window of
// the same class is no new shell window.
void ApplyTargetsToNewShellWindows(const ShellTargets& seen)
{
    if (gShellTargets.taskbar != nullptr && gShellTargets.taskbar != seen.taskbar &&
        ApplyStoredTarget(kTaskbarNames))
        CountSuccess();
    if (StartMenuSupported() && gShellTargets.startMenu != nullptr &&
        gShellTargets.startMenu != seen.startMenu && ApplyStoredTarget(kStartMenuNames))
        CountSuccess();
}

void RunPass()
{
    BeginChangePass();
    // Every window is visited whatever the callback met; nothing to learn here.
    (void)EnumWindows(GeneralEnumProc, 0);
}

}  // namespace

bool ApplyGeneralOpacity(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                         LPCWSTR rateName)
{
    TextHolder text;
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
    LookUpShellTargets();
    for (;;) {
        RunPass();
        if (generalRate == 0 || !PauseBetweenPasses(generalRate * kRateUnitMs))
            return true;
        const ShellTargets seen = gShellTargets;
        LookUpShellTargets();
        ApplyTargetsToNewShellWindows(seen);
    }
}

BOOL CALLBACK GeneralEnumProc(HWND hwnd, LPARAM)
{
    if (!IsShellWindow(hwnd) && hwnd != gKeeperWindow &&
        ApplyOpacityToWindow(hwnd, generalPercent))
        CountSuccess();
    return TRUE;
}

bool IsShellWindow(HWND hwnd)
{
    WCHAR className[kClassNameUnits];
    if (GetClassNameW(hwnd, className, kClassNameUnits) == 0)
        return false;  // gone meanwhile: its change does nothing
    if (lstrcmpiW(className, kTaskbarNames.windowClass) == 0 ||
        lstrcmpiW(className, kDesktopClass) == 0)
        return true;
    return StartMenuSupported() && lstrcmpiW(className, kStartMenuNames.windowClass) == 0;
}
