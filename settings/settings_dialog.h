// The settings dialog, IDD_MAIN or its English twin, and its procedure.
#pragma once

#include <windows.h>

// The template of the dialog in the program's language.
int SettingsDialogTemplate();

INT_PTR CALLBACK SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog from its WM_INITDIALOG until its WM_DESTROY, null before and after:
// the message loop offers it the keyboard while it exists, and a destroyed
// dialog's handle may come to name another window.
extern HWND gSettingsDialog;

// Fills gControls with the dialog's controls; a control the dialog lacks leaves
// a null handle.
void LookUpControls(HWND dialog);
