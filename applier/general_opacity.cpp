#include "general_opacity.h"

#include "applier.h"
#include "keeper.h"
#include "shell_targets.h"
#include "shell_windows.h"
#include "store.h"
#include "stored_settings.h"
#include "system_version.h"
#include "target_names.h"
#include "text.h"
#include "window_change.h"

namespace {

// A pass every second, where no valid rate is stored.
constexpr BYTE kDefaultRate = 100;

}  // namespace

BYTE generalRate = kDefaultRate;
OpacityPercent generalPercent = 100;

namespace {

// Rate units are 10 ms, so the pause runs from 10 ms to one second.
constexpr DWORD kRateUnitMs = 10;

// Longer than every class name compared here; a longer name is cut and matches none.
constexpr int kClassNameUnits = 32;

// The windows of the shell's classes as a pass finds them at its start, so that
// a window that is right already is told apart without asking its class.
// Beyond the list's room every window is asked.
constexpr int kListedShellWindows = 32;
struct ShellWindowList {
    HWND windows[kListedShellWindows];
    int count;
    bool complete;
};
ShellWindowList gListed = {{}, 0, false};

void ListClass(LPCWSTR className)
{
    for (HWND hwnd = FindWindowExW(nullptr, nullptr, className, nullptr); hwnd != nullptr;
         hwnd = FindWindowExW(nullptr, hwnd, className, nullptr)) {
        if (gListed.count == kListedShellWindows) {
            gListed.complete = false;
            return;
        }
        gListed.windows[gListed.count++] = hwnd;
    }
}

void ListShellWindows()
{
    gListed.count = 0;
    gListed.complete = true;
    ListClass(kTaskbarNames.windowClass);
    ListClass(kDesktopClass);
    if (StartMenuSupported())
        ListClass(kStartMenuNames.windowClass);
}

// True for a window of the list; where the list is not complete, for every
// window of a shell class.
bool IsListedShellWindow(HWND hwnd)
{
    for (int i = 0; i < gListed.count; ++i) {
        if (gListed.windows[i] == hwnd)
            return true;
    }
    return !gListed.complete && IsShellWindow(hwnd);
}

}  // namespace

// EnumWindows callback of a pass; the parameter is not looked at. Always TRUE,
// so that every enumeration runs through all windows. Not in the header, as
// the pass is its only caller; the tests declare it to call it on one window.
BOOL CALLBACK GeneralEnumProc(HWND hwnd, LPARAM)
{
    if (hwnd == gKeeperWindow || IsListedShellWindow(hwnd))
        return TRUE;
    // A window that is right already is seen without a look at its class; one
    // about to be changed is asked, as the shell may have made it meanwhile.
    if (HasOpacity(hwnd, generalPercent)) {
        CountSuccess();
        return TRUE;
    }
    if (!IsShellWindow(hwnd) && ApplyOpacityToWindow(hwnd, generalPercent))
        CountSuccess();
    return TRUE;
}

namespace {

void RunPass()
{
    BeginChangePass();
    ListShellWindows();
    // Every window is visited whatever the callback met; nothing to learn here.
    (void)EnumWindows(GeneralEnumProc, 0);
    // The windows handed to helpers are made now, and count once made.
    CountSuccesses(SettleWindowChanges());
}

// True when the switch is on and the percent valid. Optional, and read before
// the percent: an absent or invalid rate is the pause of one second. A rate of
// another type than text (a DWORD of 0 set by hand, meant as a single pass)
// makes no pass rather than passes every second without end.
bool ReadGeneralValues(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName, LPCWSTR rateName)
{
    TextHolder text;
    if (ReadSettingSwitch(key, switchName, text) != StoredSwitch::On)
        return false;
    BYTE rate = 0;
    const StoredPercent storedRate = ReadSettingPercent(key, rateName, text, &rate);
    if (storedRate == StoredPercent::OtherType)
        return false;
    generalRate = storedRate == StoredPercent::Valid ? rate : kDefaultRate;
    return ReadSettingPercent(key, percentName, text, &generalPercent) == StoredPercent::Valid;
}

}  // namespace

bool ApplyGeneralOpacity(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                         LPCWSTR rateName)
{
    if (!ReadGeneralValues(key, switchName, percentName, rateName))
        return false;

    // The start has just given the shell windows found here their targets;
    // only windows made after this look-up are new.
    if (generalRate != 0)
        NoteShellWindows();
    for (;;) {
        RunPass();
        if (generalRate == 0 || !PauseBetweenPasses(generalRate * kRateUnitMs))
            return true;
        // Policy changed during the pause: the passes go on with its values,
        // or end where the switch is off now or the percent gone.
        if (TakeSettingsChange() &&
            !ReadGeneralValues(key, switchName, percentName, rateName))
            return true;
        TryShellTargetsInPass();
    }
}

bool IsShellWindow(HWND hwnd)
{
    WCHAR className[kClassNameUnits];
    if (GetClassNameW(hwnd, className, kClassNameUnits) == 0)
        return false;  // gone meanwhile: its change does nothing
    if (SameTextIgnoringCase(className, kTaskbarNames.windowClass) ||
        SameTextIgnoringCase(className, kDesktopClass))
        return true;
    return StartMenuSupported() && SameTextIgnoringCase(className, kStartMenuNames.windowClass);
}
