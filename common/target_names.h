// The two shell windows that both programs make transparent, by the names that
// the store and the shell know them by.
#pragma once

#include <windows.h>

struct TargetNames {
    LPCWSTR enableValue;   // its switch text under SettingsKey
    LPCWSTR percentValue;  // its percent text under SettingsKey
    LPCWSTR windowClass;   // of its top-level window
};

inline constexpr TargetNames kTaskbarNames = {L"Taskbar_Enable", L"Taskbar_Percents",
                                              L"Shell_TrayWnd"};
inline constexpr TargetNames kStartMenuNames = {L"StartMenu_Enable", L"StartMenu_Percents",
                                                L"DV2ControlHost"};
