// The registry layer: four operations on one value each, every one opening and
// closing its own key and answering with a RegStatus code.
#pragma once

#include "text.h"

#include <windows.h>

enum class RegStatus : unsigned char {
    Success = 0,
    BadArgument = 1,   // no size given, or (write) no text given
    OpenFailed = 2,    // opening (or, for a write, creating) the key failed
    ValueAbsent = 3,   // the probe found no such value
    ReadFailed = 4,
    WriteFailed = 5,
    DeleteFailed = 6,
    OutOfMemory = 255,  // a read's buffer could not be allocated
};

// Characters that a read's first buffer takes when the caller gives size 0.
constexpr DWORD kDefaultReadChars = 31;

// 0 when the value exists, whatever its type.
RegStatus RegProbeValue(HKEY root, LPCWSTR subkey, LPCWSTR valueName);

// `size` goes in as characters (0: kDefaultReadChars) and comes back as the bytes
// delivered. On Success the holder holds the value's bytes as text, which always
// ends within its buffer: a value stored without terminator gets one, and an odd
// last byte is dropped. `type`, where given, then holds the type of the value
// that the bytes came from, which the caller judges.
RegStatus RegReadString(HKEY root, LPCWSTR subkey, LPCWSTR valueName, DWORD* size,
                        TextHolder& holder, DWORD* type);

// `size` goes in as characters (0: the length of `text`) and comes back as the
// bytes written, terminator included.
RegStatus RegWriteString(HKEY root, LPCWSTR subkey, LPCWSTR valueName, DWORD* size,
                         LPCWSTR text);

RegStatus RegRemoveValue(HKEY root, LPCWSTR subkey, LPCWSTR valueName);
