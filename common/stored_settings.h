// Reading a stored switch and a stored percentage in the user's hive, as both
// programs judge them. The holder is the caller's working buffer; it is empty
// again when these return. Only the store's read side is used, so that the
// applier links no registry write.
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
