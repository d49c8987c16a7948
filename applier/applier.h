// Deriza's entry and the one-shot application of a stored target.
#pragma once

#include "opacity.h"
#include "target_names.h"

#include <windows.h>

// Successful applications of this run: one per target, one per window of the
// all-windows pass, one for the pass itself. The process exit code.
extern int SuccessCount;

// Adds `count` to SuccessCount. An endless cycle of passes would carry the
// count past the largest int after some days; it stays there instead, as
// nobody receives the exit code of such a run.
void CountSuccesses(int count);

// CountSuccesses(1).
void CountSuccess();

// What became of a stored target: applied; left alone (switched off, or an
// invalid percent); switched on with a valid percent while its change failed;
// or while no window of its class exists.
enum class TargetOutcome : unsigned char {
    Applied,
    NotApplied,
    Failed,
    WindowMissing,
};

// Reads the target's switch and percent, each as policy sets it or else as
// the user stored it under kSettingsKey (ReadSettingSwitch,
// ReadSettingPercent), and, when the switch is on and the percent valid, gives
// the window of its class that opacity, telling a missing window apart. Where
// the target is switched on with a valid percent, `window` gets the window it
// was applied to (null: none) and `percent` that percent. The caller leaves the
// start menu alone on Windows 2000.
TargetOutcome ApplyTarget(const TargetNames& target, HWND* window, OpacityPercent* percent);

// The program's entry, as <windows.h> declares it: looks at none of its
// arguments and returns SuccessCount.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
