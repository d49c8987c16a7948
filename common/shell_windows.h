// The shell's own windows. Other programs (other shells, tray tools) may make
// top-level windows of the shell's classes too, newer ones included, which
// FindWindowW then answers first.
#pragma once

#include <windows.h>

// The class of the desktop window, which the shell's own process makes.
inline constexpr WCHAR kDesktopClass[] = L"Progman";

// The registered message with which a shell that starts again tells every
// top-level window that it has made its taskbar and start menu anew.
inline constexpr WCHAR kTaskbarCreatedMessage[] = L"TaskbarCreated";

// The top-level window of `className` that belongs to the process of the
// desktop window; without such a window, what FindWindowW answers.
HWND FindShellWindow(LPCWSTR className);
