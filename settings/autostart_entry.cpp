#include "autostart_entry.h"

#include "target_names.h"

namespace {

// The long form of `path` in `form`, or `path` itself when it has none.
LPCWSTR LongForm(LPCWSTR path, TextHolder& form)
{
    // Asked without a buffer, the answer is the size needed, terminator
    // included; 0 when the path names nothing.
    const DWORD needed = GetLongPathNameW(path, nullptr, 0);
    if (needed == 0)
        return path;
    WCHAR* const text = form.Allocate(needed);
    const DWORD length = GetLongPathNameW(path, text, needed);
    // The file may have gone, or been renamed longer, in between.
    if (length == 0 || length >= needed)
        return path;
    return text;
}

}  // namespace

bool ReadAutoStartPath(Hive hive, TextHolder& text, TextHolder& path)
{
    path.Release();
    if (!ReadStoredText(hive, kRunKey, kAutoStartValue, text))
        return false;
    // The quotation marks only keep blanks from splitting the name; what
    // follows the closing one would be the program's arguments.
    LPCWSTR const entry = text.Text();
    const bool quoted = entry[0] == L'"';
    LPCWSTR const start = quoted ? entry + 1 : entry;
    std::size_t length = 0;
    while (start[length] != L'\0' && !(quoted && start[length] == L'"'))
        ++length;
    WCHAR* const named = path.Allocate(length + 1);
    for (std::size_t i = 0; i < length; ++i)
        named[i] = start[i];
    named[length] = L'\0';
    text.Release();
    return true;
}

bool AutoStartEntryPresent(TextHolder& text)
{
    for (const Hive hive : kAutoStartHives) {
        const bool present = ReadStoredText(hive, kRunKey, kAutoStartValue, text);
        text.Release();
        if (present)
            return true;
    }
    return false;
}

bool WriteAutoStartEntry(Hive hive, LPCWSTR applierPath)
{
    // Unquoted, a path with blanks lets the system try each shorter prefix as a
    // program first (C:\Program.exe for C:\Program Files\...), at every log-on.
    TextHolder entry;
    WCHAR* const text = entry.Allocate(TextLength(applierPath) + 3);
    (void)wsprintfW(text, L"\"%s\"", applierPath);
    return WriteStoredText(hive, kRunKey, kAutoStartValue, entry.Text());
}

bool RemoveAutoStartEntry(Hive hive)
{
    return RemoveStoredValue(hive, kRunKey, kAutoStartValue);
}

bool SameFile(LPCWSTR first, LPCWSTR second)
{
    TextHolder firstForm;
    TextHolder secondForm;
    return SameTextIgnoringCase(LongForm(first, firstForm), LongForm(second, secondForm));
}
