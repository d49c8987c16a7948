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

// The types of value that a read takes as text. Every value of the programs
// is a string value; the shell also starts a log-on entry that is stored as
// an expandable one.
enum class TextTypes : unsigned char {
    String,              // REG_SZ
    StringOrExpandable,  // REG_SZ or REG_EXPAND_SZ
};

enum class StoredValue : unsigned char {
    Absent,     // no such value or key, or it could not be read
    OtherType,  // there, but of a type that is not taken: its bytes are no text
    Text,       // the holder holds its text
};

// The one rule for the types of the values that are read: the value's text
// is taken only where its type is one of `types`. The holder holds the text
// on Text and is empty on OtherType; when the value or its key is absent it
// is not touched, and when the read fails it is empty.
StoredValue ReadStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextTypes types,
                            TextHolder& holder);

// True when the value exists as a string value (REG_SZ) and its text now sits
// in the holder; a value of another type counts as none, and leaves the holder
// empty. When the value or its key is absent the holder is not touched.
bool ReadStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder);

// Stores `text` with its terminator as a REG_SZ value, creating missing keys.
bool WriteStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, LPCWSTR text);

bool RemoveStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName);

// What lies at `index` among the values under `subkey`, counted from 0.
enum class ListedValue : unsigned char {
    Found,    // its name, shorter than `nameUnits` characters, in `name`
    Skipped,  // a longer name
    End,      // past the last value; no such key; or the listing failed
};

ListedValue ListStoredValue(Hive hive, LPCWSTR subkey, DWORD index, WCHAR* name,
                            DWORD nameUnits);
