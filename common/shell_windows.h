// The shell's own windows. Other programs (other shells, tray tools) may make
// top-level windows of the shell's classes too, newer ones included, which
// FindWindowW then answers first; a desktop window of another program lies
// above the shell's, which the shell keeps at the bottom of the Z order.
#pragma once

#include <windows.h>

// The class of the desktop window, which the shell's own process makes and
// registers with SetShellWindow, so that GetShellWindow answers it.
inline constexpr WCHAR kDesktopClass[] = L"Progman";

// The registered message with which a shell that starts again tells every
// top-level window that it has made its taskbar and start menu anew.
inline constexpr WCHAR kTaskbarCreatedMessage[] = L"TaskbarCreated";

// A shell at log-on, or just started again, may not look at its messages for
// a while, or make its windows late: a taskbar's or start menu's change that
// was not made is tried again this long after the last try, for a minute, which
// covers a slow log-on.
inline constexpr DWORD kShellTryMilliseconds = 500;
inline constexpr DWORD kShellTriesMilliseconds = 60000;

// The text of the WM_SETTINGCHANGE that Windows' policy client broadcasts
// after each refresh of the policy keys.
inline constexpr WCHAR kPolicyChangeText[] = L"Policy";

// True for the lParam of WM_SETTINGCHANGE that comes with that broadcast.
// Other broadcasts name other settings, or none.
bool IsPolicyChange(LPARAM lParam);

// The top-level window of `className` that belongs to the shell's process:
// the owner of GetShellWindow(), or where that is null (no shell registered
// its desktop), the owner of the desktop class's window. Without such a
// window, what FindWindowW answers.
HWND FindShellWindow(LPCWSTR className);
