// Deriza's entry and the one-shot application of a stored target.
#pragma once

#include "target_names.h"

#include <windows.h>

// Successful applications of this run: one per target, one per window of the
// all-windows pass, one for the pass itself. The process exit code.
extern int SuccessCount;

// Adds one to SuccessCount. An endless cycle of passes would carry the count
// past the largest int after some days; it stays there instead, as nobody
// receives the exit code of such a run.
void CountSuccess();

// Reads the target's switch and percent under `key` in the user's hive and,
// when the switch is on and the percent valid, gives the window of `className`
// that opacity. True only when ApplyOpacityToClass answered true.
bool ApplyStoredTarget(LPCWSTR key, LPCWSTR switchName, LPCWSTR percentName,
                       LPCWSTR className);

// ApplyStoredTarget with the target's names under kSettingsKey. The caller leaves
// the start menu alone on Windows 2000.
bool ApplyStoredTarget(const TargetNames& target);

// WinMain, declared by <windows.h>, looks at none of its arguments and returns
// SuccessCount.
