// What an administrator's policy sets in the dialog, read at the loading and
// again at each "Policy" broadcast. A setting that policy sets shows the
// policy's value, its control disabled, and is never written to the user's
// store, so that the user's own value comes back once the policy is withdrawn.
#pragma once

#include "text.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

// Reads every value that a policy may set (kPolicySettings) anew. A value
// whose reading runs out of memory counts as not set.
void ReadPolicyState(TextHolder& text);

// True when policy sets the value of that name, as the last ReadPolicyState found.
bool PolicySets(LPCWSTR valueName);

// Where policy sets the value, the flag or the percentage takes the policy's
// value; otherwise it is left alone.
void TakePolicySwitch(LPCWSTR valueName, std::uint8_t& flag);
void TakePolicyPercent(LPCWSTR valueName, std::atomic<std::uint8_t>& percent);

// True when policy sets any value of kPolicySettings.
bool AnyPolicySet();

// Windows' policy Run list starts the applier beside the program at log-on,
// as the loading found.
extern bool gAutoStartByPolicy;
