// The settings dialog IDD_MAIN and its procedure.
#pragma once

#include <windows.h>

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Fills gControls with the dialog's controls; a control the dialog lacks leaves
// a null handle.
void LookUpControls(HWND dialog);
