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

// The windows of the shell's classes, listed at a pass's first window so that
// a window of the list is told apart without asking its class. EnumWindows
// has taken its list of windows before its first call back, so every shell
// window that the pass visits exists by then and is listed. Beyond the list's
// room every window's class is asked.
constexpr int kListedShellWindows = 32;
struct ShellWindowList {
    bool listed;
    bool complete;
    int count;
    HWND windows[kListedShellWindows];
};

// True for every top-level window of the taskbar's and the desktop's classes,
// and of the start menu's after Windows 2000, whichever program made it.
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

void ListClass(ShellWindowList& list, LPCWSTR className)
{
    for (HWND hwnd = FindWindowExW(nullptr, nullptr, className, nullptr); hwnd != nullptr;
         hwnd = FindWindowExW(nullptr, hwnd, className, nullptr)) {
        if (list.count == kListedShellWindows) {
            list.complete = false;
            return;
        }
        list.windows[list.count++] = hwnd;
    }
}

void ListShellWindows(ShellWindowList& list)
{
    list.listed = true;
    list.complete = true;
    list.count = 0;
    ListClass(list, kTaskbarNames.windowClass);
    ListClass(list, kDesktopClass);
    if (StartMenuSupported())
        ListClass(list, kStartMenuNames.windowClass);
}

// Without a list every window's class is asked.
bool IsPassShellWindow(const ShellWindowList* list, HWND hwnd)
{
    if (list == nullptr)
        return IsShellWindow(hwnd);
    for (int i = 0; i < list->count; ++i) {
        if (list->windows[i] == hwnd)
            return true;
    }
    return !list->complete && IsShellWindow(hwnd);
}

}  // namespace

// EnumWindows callback of a pass; the parameter is the pass's ShellWindowList,
// or 0 where the callback is called on one window outside a pass (the tests
// do). Always TRUE, so that every enumeration runs through all windows. Not in
// the header, as the pass is its only caller.
BOOL CALLBACK GeneralEnumProc(HWND hwnd, LPARAM parameter)
{
    ShellWindowList* shell = reinterpret_cast<ShellWindowList*>(parameter);
    if (shell != nullptr && !shell->listed)
        ListShellWindows(*shell);
    if (hwnd == gKeeperWindow || IsPassShellWindow(shell, hwnd))
        return TRUE;
    // A window that is right already counts without a change.
    if (HasOpacity(hwnd, generalPercent) || ApplyOpacityToWindow(hwnd, generalPercent))
        CountSuccess();
    return TRUE;
}

namespace {

void RunPass()
{
    BeginChangePass();
    ShellWindowList shell = {};  // listed at the first window
    // Every window is visited whatever the callback met; nothing to learn here.
    (void)EnumWindows(GeneralEnumProc, reinterpret_cast<LPARAM>(&shell));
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
