// Every name that the programs store under, keys and values, and the two shell
// windows that both programs make transparent, by the names that the store and
// the shell know them by. A new stored value is one line here.
#pragma once

#include <windows.h>

// Each key path ends with a backslash, which names the same key as the path
// without it.
inline constexpr WCHAR kSettingsKey[] = L"Software\\Tembrolite\\Rindoak\\Haze OverDeck\\1.0\\";
inline constexpr WCHAR kMakerKey[] = L"Software\\Tembrolite\\";
inline constexpr WCHAR kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run\\";

struct TargetNames {
    LPCWSTR enableValue;   // its switch text under kSettingsKey
    LPCWSTR percentValue;  // its percent text under kSettingsKey
    LPCWSTR windowClass;   // of its top-level window
};

inline constexpr TargetNames kTaskbarNames = {L"Taskbar_Enable", L"Taskbar_Percents",
                                              L"Shell_TrayWnd"};
inline constexpr TargetNames kStartMenuNames = {L"StartMenu_Enable", L"StartMenu_Percents",
                                                L"DV2ControlHost"};

// Under kSettingsKey: where older releases kept the taskbar's percentage.
inline constexpr WCHAR kLegacyTaskbarPercentValue[] = L"Percents";

// Under kSettingsKey: real-time mode's switch text.
inline constexpr WCHAR kRealTimeEnableValue[] = L"RealTime_Enable";

// Under kSettingsKey: whether the applier stays after its application to answer
// the shell's restart for the rest of the session.
inline constexpr WCHAR kKeepEnableValue[] = L"Keep_Enable";

// Under kSettingsKey: the all-windows pass's switch, percent and rate texts.
inline constexpr WCHAR kGeneralEnableValue[] = L"General_Enable";
inline constexpr WCHAR kGeneralPercentValue[] = L"General_Percents";
inline constexpr WCHAR kGeneralRateValue[] = L"General_Rate";

// Under kRunKey: the log-on entry that starts the applier.
inline constexpr WCHAR kAutoStartValue[] = L"Mistvane";

// The product record in the machine-wide hive: the product identifier and the
// build version under kSettingsKey, and the install folder under kMakerKey in
// the value that the product identifier names.
inline constexpr WCHAR kProductIdValue[] = L"ProductID";
inline constexpr WCHAR kBuildVersionValue[] = L"BuildVersion";
inline constexpr WCHAR kProductId[] = L"KQRX-0001-0002";
