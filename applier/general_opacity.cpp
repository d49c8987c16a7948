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

        // Looked up once: a shell window created anew later gets a new handle
        // and, from then on, the general opacity.
        ExclusionSet.taskbar = FindWindowW(kTaskbarNames.windowClass, nullptr);
        ExclusionSet.startMenu = FindWindowW(kStartMenuNames.windowClass, nullptr);
        ExclusionSet.desktop = FindWindowW(L"Progman", nullptr);

        for (;;) {
            // Every window is visited whatever the callback met; nothing to learn here.
            (void)EnumWindows(GeneralEnumProc, 0);
            if (generalRate == 0)
                return true;
            Sleep(generalRate * kRateUnitMs);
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
