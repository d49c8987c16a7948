// Current directories of a chosen length, for the cases at the limits of the
// working folder and of the applier path.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

// A directory of exactly `length` characters below C:\, in names of at most
// nine characters, without a trailing backslash.
std::u16string DirectoryOf(std::size_t length);

// The longest current directory from which the applier can be started: its path
// then has 259 characters, and one character more makes it 260, too long.
constexpr std::size_t kLongestStartableDirectory = 248;

inline LPCWSTR Wide(const std::u16string& text)
{
    return reinterpret_cast<LPCWSTR>(text.c_str());
}
