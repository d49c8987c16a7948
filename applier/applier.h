// Deriza's entry and the one-shot application of a stored target.
#pragma once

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

// Reads the target's switch and percent under kSettingsKey in the user's hive
// and, when the switch is on and the percent valid, gives the shell's window of
// the target's class that opacity (Applied only when ApplyOpacityToClass
// answered true), telling a missing window apart. The caller leaves the start
// menu alone on Windows 2000.
TargetOutcome ApplyTarget(const TargetNames& target);

// The two targets as bits of a set.
constexpr unsigned kTaskbarTarget = 1;
constexpr unsigned kStartMenuTarget = 2;
constexpr unsigned kBothTargets = kTaskbarTarget | kStartMenuTarget;

// Applies the targets of the set in their order, the start menu only after
// Windows 2000, each success counted; answers the set of those whose window
// was missing.
unsigned ApplyTargets(unsigned targets);

// The program's entry, as <windows.h> declares it: looks at none of its
// arguments and returns SuccessCount.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
