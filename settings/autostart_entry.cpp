#include "autostart_entry.h"

#include "target_names.h"

namespace {

// The long form of `path` in `form`, or `path` itself when it has none; null
// when memory ran out.
LPCWSTR LongForm(LPCWSTR path, TextHolder& form)
{
    // Asked without a buffer, the answer is the size needed, terminator
    // included; 0 when the path names nothing.
    const DWORD needed = GetLongPathNameW(path, nullptr, 0);
    if (needed == 0)
        return path;
    WCHAR* const text = form.Allocate(needed);
    if (text == nullptr)
        return nullptr;
    const DWORD length = GetLongPathNameW(path, text, needed);
    // The file may have gone, or been renamed longer, in between.
    if (length == 0 || length >= needed)
        return path;
    return text;
}

}  // namespace

bool ReadAutoStartEntry(Hive hive, TextHolder& text)
{
    // The shell starts an expandable entry too; one of another type is none.
    return ReadStoredValue(hive, kRunKey, kAutoStartValue, TextTypes::StringOrExpandable, text) ==
           StoredValue::Text;
}

bool AutoStartEntryPresent(TextHolder& text)
{
    for (const Hive hive : kAutoStartHives) {
        const bool present = ReadAutoStartEntry(hive, text);
        text.Release();
        if (present)
            return true;
    }
    return false;
}

Answer WriteAutoStartEntry(Hive hive, LPCWSTR applierPath)
{
    // Unquoted, a path with blanks lets the system try each shorter prefix as a
    // program first (C:\Program.exe for C:\Program Files\...), at every log-on.
    TextHolder entry;
    WCHAR* const text = entry.Allocate(lstrlenW(applierPath) + 3);
    if (text == nullptr)
        return Answer::OutOfMemory;
    (void)wsprintfW(text, L"\"%s\"", applierPath);
    return WriteStoredText(hive, kRunKey, kAutoStartValue, entry.Text()) ? Answer::Yes : Answer::No;
}

bool RemoveAutoStartEntry(Hive hive)
{
    return RemoveStoredValue(hive, kRunKey, kAutoStartValue);
}

Answer SameFile(LPCWSTR first, LPCWSTR second)
{
    TextHolder firstForm;
    TextHolder secondForm;
    LPCWSTR const firstLong = LongForm(first, firstForm);
    LPCWSTR const secondLong = LongForm(second, secondForm);
    if (firstLong == nullptr || secondLong == nullptr)
        return Answer::OutOfMemory;
    return SameTextIgnoringCase(firstLong, secondLong) ? Answer::Yes : Answer::No;
}
