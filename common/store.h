// The settings store: the only way the programs touch the registry.
#pragma once

#include "text.h"

#include <windows.h>

// The registry root, travelling as a byte flag: 0 is User, any other value Machine.
enum class Hive : unsigned char {
    User = 0,
    Machine = 1,
};

// HKEY_CURRENT_USER for Hive::User, HKEY_LOCAL_MACHINE for any other value.
inline HKEY HiveRoot(Hive hive)
{
    return hive == Hive::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// True when the value exists and its text now sits in the holder. When the value
// or its key is absent the holder is not touched.
bool ReadStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder);

// ReadStoredText of a REG_SZ value only: a value of any other type counts as
// absent, and the holder is not touched.
bool ReadStoredString(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder);

// Stores `text` with its terminator as a REG_SZ value, creating missing keys.
bool WriteStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, LPCWSTR text);

bool RemoveStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName);

// What lies at `index` among the values under `subkey`, counted from 0.
enum class ListedValue : unsigned char {
    Found,    // its name, shorter than `nameUnits` characters, in `name`; its type in `type`
    Skipped,  // a longer name
    End,      // past the last value; no such key; or the listing failed
};

ListedValue ListStoredValue(Hive hive, LPCWSTR subkey, DWORD index, WCHAR* name,
                            DWORD nameUnits, DWORD* type);
