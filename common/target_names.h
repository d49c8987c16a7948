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

// Where an administrator's Group Policy sets the settings, machine-wide in
// the machine's hive and for one user in that user's: the same value names
// and texts as under kSettingsKey. Policy keys name the maker and the product,
// as the policy editors' templates expect, not the settings key's path.
inline constexpr WCHAR kPolicyKey[] = L"Software\\Policies\\Tembrolite\\Haze Overdeck\\";

// Windows' own policy "Run these programs at user logon": numbered values in
// either hive, each a program that the shell starts at log-on.
inline constexpr WCHAR kPolicyRunKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run\\";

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

// The values that a policy may set, each with the kind of its text. Real-time
// mode is a way of using the dialog, not a setting for an administrator.
enum class SettingKind : unsigned char { Switch, Percent };

struct PolicySetting {
    LPCWSTR valueName;
    SettingKind kind;
};

inline constexpr PolicySetting kPolicySettings[] = {
    {kTaskbarNames.enableValue, SettingKind::Switch},
    {kTaskbarNames.percentValue, SettingKind::Percent},
    {kStartMenuNames.enableValue, SettingKind::Switch},
    {kStartMenuNames.percentValue, SettingKind::Percent},
    {kKeepEnableValue, SettingKind::Switch},
    {kGeneralEnableValue, SettingKind::Switch},
    {kGeneralPercentValue, SettingKind::Percent},
    {kGeneralRateValue, SettingKind::Percent},
};
inline constexpr int kPolicySettingCount = sizeof(kPolicySettings) / sizeof(kPolicySettings[0]);
