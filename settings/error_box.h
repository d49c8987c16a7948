// The program's error messages: a box with an OK button, the error icon and
// the caption "错误", or "Error" where the texts are English.
#pragma once

#include <windows.h>

struct ErrorMessage {
    LPCWSTR chinese;
    LPCWSTR english;
};

inline constexpr ErrorMessage kVersionError = {
    L"请在 Windows 5.x 下运行 Haze Overdeck！",
    L"Haze Overdeck runs on Windows 2000, XP and Server 2003 only."};
inline constexpr ErrorMessage kStartError = {L"Haze Overdeck 启动出错！",
                                             L"Haze Overdeck could not start."};

// Modal; returns when the user dismisses the box.
void ShowErrorBox(HWND owner, const ErrorMessage& message);
