// The settings program's in-memory record of the user's choices, and the
// switches and commits that keep it, the store and the dialog in step.
#pragma once

#include "opacity.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

// Nine bytes with static storage, all 0 at program start. The two percentages
// and the two pending flags are shared with the real-time worker: the UI thread
// writes a percentage, then sets its flag (release); the worker sees a set flag,
// clears it by an exchange (acquire-release), then reads the percentage.
struct SettingsState {
    std::atomic<std::uint8_t> taskbarPercent;
    std::atomic<std::uint8_t> startMenuPercent;
    std::uint8_t taskbarEnabled;
    std::uint8_t startMenuEnabled;
    std::uint8_t autoStartEnabled;
    std::uint8_t realTimeEnabled;
    std::atomic<std::uint8_t> taskbarPending;
    std::atomic<std::uint8_t> startMenuPending;
    std::uint8_t keepEnabled;  // the applier stays for the session after its application
};

extern SettingsState gSettings;

static_assert(sizeof(SettingsState) == 9, "the settings state is one byte a field");
static_assert(std::atomic<std::uint8_t>::is_always_lock_free, "shared bytes need no lock");

struct Target;

// Switches. toggle true: flip the flag first; false: store and show the flag as
// the caller set it. A switch that policy sets is neither flipped nor stored.
bool SetTargetEnable(const Target& target, bool toggle);
bool SetTaskbarEnable(bool toggle);
bool SetStartMenuEnable(bool toggle);
bool SetRealTimeEnable(bool toggle);
// Stores and shows the flag only: the applier reads it at its next start.
bool SetKeepEnable(bool toggle);
// The one rule for whether the keep box can be used: only while the log-on
// box is ticked, since only an applier started at log-on stays, and policy
// does not set the keep switch.
void EnableKeepBox();

// Show the flags as they are, storing nothing: the target's check mark and
// its slider, label and percentage (usable while it is switched on and policy
// does not set its percentage), and the keep box's mark.
void ShowTargetEnable(const Target& target);
void ShowKeepEnable();

// Commits of a slider's position. fromSlider true: a slider notification, handed
// to the worker in real-time mode; false: applied at once, the answer then the
// primitive's. A percentage that policy sets is not stored. False also when the text buffer cannot be allocated; the
// percentage stays taken into the state.
bool CommitTargetPercent(const Target& target, bool fromSlider);
bool CommitTaskbarPercent(bool fromSlider);
bool CommitStartMenuPercent(bool fromSlider);
