// The dialog's commands and the routing of WM_COMMAND and WM_HSCROLL to them.
#pragma once

#include <windows.h>

// False for a control id that no command takes.
bool RouteCommand(WPARAM wParam);
void RouteHorizontalScroll(WPARAM wParam, LPARAM lParam);

// False when a target that is switched on was not applied.
bool ApplyNow();
// True: recommended values, or both targets opaque and switched off.
bool ApplyRecommended();
bool RestoreAll();
// False only when memory ran out on its way; the mark then shows the click.
// Unticked, it also closes the running keeper.
bool ToggleAutoStart();
// Flips the applier's stay for the session; switched off, it also closes the
// running keeper. Changes no window.
bool ToggleKeep();

// autoStartEnabled and the mark of its check box, set together, and the keep
// box enabled to follow them.
void ShowAutoStart(bool on);
