#include "error_box.h"

void ShowErrorBox(HWND owner, LPCWSTR text)
{
    (void)MessageBoxW(owner, text, L"错误", MB_OK | MB_ICONERROR);
}
