// The log-on entries that start the applier: the value kAutoStartValue under
// kRunKey, in the machine-wide hive for every user of the machine, or in a
// user's own hive for that user alone.
#pragma once

#include "store.h"
#include "text.h"

#include <windows.h>

// Where an entry may stand, the machine-wide one first.
inline constexpr Hive kAutoStartHives[] = {Hive::Machine, Hive::User};

// True when the entry in `hive` is there as a string or expandable string
// value, with its text, as it is stored, in `text`; false otherwise, with
// `text` empty or untouched.
bool ReadAutoStartEntry(Hive hive, TextHolder& text);

// True when an entry is there in either hive, whatever it holds; `text` is
// empty afterwards.
bool AutoStartEntryPresent(TextHolder& text);

// Writes the applier path, in double quotation marks, as the entry in `hive`;
// Yes when it was written.
Answer WriteAutoStartEntry(Hive hive, LPCWSTR applierPath);

// True when the entry in `hive` was removed.
bool RemoveAutoStartEntry(Hive hive);

// Yes when both paths name one file: compared in their long forms, so that a
// file's 8.3 path is the same file, and letter case ignored. A path without a
// long form (one that names nothing) is compared as it is.
Answer SameFile(LPCWSTR first, LPCWSTR second);
