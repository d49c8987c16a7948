#include "error_box.h"

#include "ui_language.h"

void ShowErrorBox(HWND owner, const ErrorMessage& message)
{
    if (gEnglishTexts)
        (void)MessageBoxW(owner, message.english, L"Error", MB_OK | MB_ICONERROR);
    else
        (void)MessageBoxW(owner, message.chinese, L"错误", MB_OK | MB_ICONERROR);
}
