// The dialog's commands and the routing of WM_COMMAND and WM_HSCROLL to them.
#pragma once

#include "text.h"

#include <windows.h>

// False for a control id that no command takes.
bool RouteCommand(WPARAM wParam);
void RouteHorizontalScroll(WPARAM wParam, LPARAM lParam);

bool ApplyNow();
bool ApplyRecommended();
bool RestoreAll();
bool ToggleAutoStart();

// The autostart entry: this value under RunKey in the machine-wide hive.
inline constexpr WCHAR kAutoStartValueName[] = L"Mistvane";

// True when the entry is there, whatever it holds; `text` is empty afterwards.
bool AutoStartEntryPresent(TextHolder& text);

// autoStartEnabled and the mark of its check box, set together.
void ShowAutoStart(bool on);

// The entry's text for an applier path: the path in double quotation marks.
// Throws std::bad_alloc, with `entry` as it was, when memory runs out.
void MakeAutoStartEntry(LPCWSTR applierPath, TextHolder& entry);
