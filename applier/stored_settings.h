// Reading the stored switches and percentages that Deriza acts on, all in the
// user's hive. The holder is the caller's working buffer; it is empty again
// when these return.
#pragma once

#include "text.h"

#include <windows.h>

// True when the switch is stored and on ("True", letter case ignored).
bool StoredSwitchIsOn(LPCWSTR key, LPCWSTR name, TextHolder& text);

// True with `value` set when a valid percent text is stored; `value` is left
// alone otherwise.
bool ReadStoredPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value);
