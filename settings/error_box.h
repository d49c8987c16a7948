// The program's error messages: a box with an OK button, the error icon and
// the caption "错误".
#pragma once

#include <windows.h>

inline constexpr WCHAR kVersionError[] = L"请在 Windows 5.x 下运行 Haze Overdeck！";
inline constexpr WCHAR kStartError[] = L"Haze Overdeck 启动出错！";
inline constexpr WCHAR kUnknownError[] = L"Haze Overdeck 出现未知错误！";

// Modal; returns when the user dismisses the box.
void ShowErrorBox(HWND owner, LPCWSTR text);
