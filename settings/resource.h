// Resource and control identifiers of Mistvane, shared by the .rc files, the code and the tests.
//
// The resource compiler sees macros. C++ sees constants instead, because the
// fields of ControlHandles bear the controls' names, and a macro of the same
// name would turn gControls.IDC_TASKBAR_ENABLE into gControls.1021 in every
// file that needs both. The two lists must agree; the resource test compares them.
#pragma once

#ifdef RC_INVOKED

#define IDD_MAIN 102
#define IDD_MAIN_ENGLISH 103
#define IDI_MAIN 128

#define IDC_SETTINGS_GROUP 1000
#define IDC_VERSION_TEXT 1010
#define IDC_STARTMENU_UNSUPPORTED 1011
#define IDC_TASKBAR_LABEL 1012
#define IDC_STARTMENU_LABEL 1013
#define IDC_TASKBAR_PERCENT 1014
#define IDC_STARTMENU_PERCENT 1015
#define IDC_TASKBAR_ENABLE 1021
#define IDC_STARTMENU_ENABLE 1022
#define IDC_REALTIME_ENABLE 1023
#define IDC_AUTOSTART_ENABLE 1024
#define IDC_KEEP_ENABLE 1025
#define IDC_TASKBAR_SLIDER 1031
#define IDC_STARTMENU_SLIDER 1032
#define IDC_APPLY_NOW 1041
#define IDC_RECOMMENDED 1042
#define IDC_RESTORE_ALL 1043

#else

inline constexpr int IDD_MAIN = 102;
inline constexpr int IDD_MAIN_ENGLISH = 103;
inline constexpr int IDI_MAIN = 128;

inline constexpr int IDC_SETTINGS_GROUP = 1000;
inline constexpr int IDC_VERSION_TEXT = 1010;
inline constexpr int IDC_STARTMENU_UNSUPPORTED = 1011;
inline constexpr int IDC_TASKBAR_LABEL = 1012;
inline constexpr int IDC_STARTMENU_LABEL = 1013;
inline constexpr int IDC_TASKBAR_PERCENT = 1014;
inline constexpr int IDC_STARTMENU_PERCENT = 1015;
inline constexpr int IDC_TASKBAR_ENABLE = 1021;
inline constexpr int IDC_STARTMENU_ENABLE = 1022;
inline constexpr int IDC_REALTIME_ENABLE = 1023;
inline constexpr int IDC_AUTOSTART_ENABLE = 1024;
inline constexpr int IDC_KEEP_ENABLE = 1025;
inline constexpr int IDC_TASKBAR_SLIDER = 1031;
inline constexpr int IDC_STARTMENU_SLIDER = 1032;
inline constexpr int IDC_APPLY_NOW = 1041;
inline constexpr int IDC_RECOMMENDED = 1042;
inline constexpr int IDC_RESTORE_ALL = 1043;

#endif
