// Reading a stored switch and a stored percentage, as both programs judge
// them: the user's own, an administrator's policy, and the two together. The
// holder is the caller's working buffer; it is empty again when these return.
// Only the store's read side is used, so that the applier links no registry
// write.
#pragma once

#include "text.h"

#include <windows.h>

// A value of another type than a string value is there, and not acceptable.
enum class StoredSwitch : unsigned char {
    Absent,
    Off,  // any text but "True", or a value of another type
    On,   // "True", letter case ignored
};

enum class StoredPercent : unsigned char {
    Absent,
    Invalid,  // present, but not 1 to 3 digits of a value up to 100
    Valid,
    OtherType,  // present, but not a string value: not acceptable either
};

StoredSwitch ReadStoredSwitch(LPCWSTR key, LPCWSTR name, TextHolder& text);

// `value` is set only for a valid percent text and left alone otherwise.
StoredPercent ReadStoredPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value);

// A switch or a percent that an administrator's policy sets under kPolicyKey:
// the machine's policy first, then the user's. A policy value counts only as a
// REG_SZ text that its kind accepts ("True" or "False", letter case ignored;
// a percent text); any other leaves the decision to the next source. True
// when one counts, with its value in `on` or `value`, which are otherwise
// left alone.
bool ReadPolicySwitch(LPCWSTR name, TextHolder& text, bool* on);
bool ReadPolicyPercent(LPCWSTR name, TextHolder& text, BYTE* value);

// The readings that decide what is applied: the policy's value where a policy
// sets one (as On, Off or Valid), else the user's own under `key`. Absent and
// Invalid leave the program's default.
StoredSwitch ReadSettingSwitch(LPCWSTR key, LPCWSTR name, TextHolder& text);
StoredPercent ReadSettingPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value);
