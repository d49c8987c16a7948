#include "entry_readings.h"

#include "autostart_entry.h"

#include <cstddef>

namespace {

// Asks a question of one name that an entry may start.
using NameQuestion = Answer (*)(LPCWSTR name, LPCWSTR subject);

const WCHAR kProgramExtension[] = L".exe";
// Room after a name for the extension and the terminator.
const std::size_t kExtensionRoom = sizeof(kProgramExtension) / sizeof(WCHAR);

bool IsBlank(WCHAR c)
{
    return c == L' ' || c == L'\t';
}

LPCWSTR SkipBlanks(LPCWSTR text)
{
    while (IsBlank(*text))
        ++text;
    return text;
}

bool HoldsEnvironmentStrings(LPCWSTR text)
{
    for (; *text != L'\0'; ++text) {
        if (*text == L'%')
            return true;
    }
    return false;
}

// A drive letter and its root.
bool IsDrivePath(LPCWSTR name)
{
    const WCHAR drive = name[0];
    const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
    return letter && name[1] == L':' && name[2] == L'\\';
}

// A drive path, or a network share's two backslashes. Any other name the
// shell looks for in folders of its own: in the folder it was started in, in
// the system's folders, along the PATH of the user who logs on.
bool IsAbsolutePath(LPCWSTR name)
{
    return IsDrivePath(name) || (name[0] == L'\\' && name[1] == L'\\');
}

// Only a fixed local drive tells for sure that a file is not on it: a share
// or a network drive may be offline, a removable drive or a CD may be out,
// and a letter may name no drive at this moment, or another for another user.
bool IsOnFixedDrive(LPCWSTR path)
{
    if (!IsDrivePath(path))
        return false;
    const WCHAR root[] = {path[0], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_FIXED;
}

// True when the last part of the path, after its last backslash, holds a dot.
bool HasExtension(LPCWSTR name, std::size_t length)
{
    for (std::size_t i = length; i > 0 && name[i - 1] != L'\\'; --i) {
        if (name[i - 1] == L'.')
            return true;
    }
    return false;
}

// Asks of the name of `length` characters at the start of `buffer`, which has
// kExtensionRoom units to spare after it: as it stands and, where it has no
// extension, with ".exe", as CreateProcessW tries it.
Answer AskOfName(WCHAR* buffer, std::size_t length, NameQuestion question, LPCWSTR subject)
{
    buffer[length] = L'\0';
    if (!IsAbsolutePath(buffer))
        return Answer::No;
    const Answer asIs = question(buffer, subject);
    if (asIs != Answer::No || HasExtension(buffer, length))
        return asIs;
    for (std::size_t i = 0; i < kExtensionRoom; ++i)
        buffer[length + i] = kProgramExtension[i];
    return question(buffer, subject);
}

// A quoted text names what lies within its quotation marks, up to the end of
// the text where the closing one is missing. An unquoted one names each part
// of it that ends at a blank, the shortest first as CreateProcessW tries them,
// and the whole text.
Answer AskOfReading(LPCWSTR reading, NameQuestion question, LPCWSTR subject)
{
    LPCWSTR const text = SkipBlanks(reading);
    const std::size_t length = static_cast<std::size_t>(lstrlenW(text));
    TextHolder name;
    WCHAR* const buffer = name.Allocate(length + kExtensionRoom);
    if (buffer == nullptr)
        return Answer::OutOfMemory;
    if (text[0] == L'"') {
        std::size_t quoted = 0;
        while (text[1 + quoted] != L'\0' && text[1 + quoted] != L'"') {
            buffer[quoted] = text[1 + quoted];
            ++quoted;
        }
        return AskOfName(buffer, quoted, question, subject);
    }
    // Each part is the one before it and more, so the buffer grows in place.
    std::size_t copied = 0;
    for (std::size_t end = 1; end <= length; ++end) {
        if (end < length && !(IsBlank(text[end]) && !IsBlank(text[end - 1])))
            continue;
        for (; copied < end; ++copied)
            buffer[copied] = text[copied];
        const Answer answer = AskOfName(buffer, end, question, subject);
        if (answer != Answer::No)
            return answer;
    }
    return Answer::No;
}

// Yes when some reading of `entry` gives a name of which `question` says yes:
// the text as it stands and, where it holds a percent sign, the text with its
// environment strings expanded.
Answer AskOfReadings(LPCWSTR entry, NameQuestion question, LPCWSTR subject)
{
    const Answer asStored = AskOfReading(entry, question, subject);
    if (asStored != Answer::No || !HoldsEnvironmentStrings(entry))
        return asStored;
    // Asked without a buffer, the answer is the size needed, terminator
    // included; 0 when the text cannot be expanded.
    const DWORD needed = ExpandEnvironmentStringsW(entry, nullptr, 0);
    if (needed == 0)
        return Answer::No;
    TextHolder expanded;
    WCHAR* const text = expanded.Allocate(needed);
    if (text == nullptr)
        return Answer::OutOfMemory;
    // An environment string may have grown in between; the expansion then
    // names nothing that is asked of.
    const DWORD written = ExpandEnvironmentStringsW(entry, text, needed);
    if (written == 0 || written > needed)
        return Answer::No;
    return AskOfReading(text, question, subject);
}

// As AskOfReadings. A name on a removable drive without its disk would bring
// up the system's "no disk" box at its look-up; with the box switched off the
// look-up fails instead. The mode is the process's, so it is put back.
Answer AskOfEntry(LPCWSTR entry, NameQuestion question, LPCWSTR subject)
{
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const Answer answer = AskOfReadings(entry, question, subject);
    (void)SetErrorMode(oldMode);  // answers the mode just set
    return answer;
}

// A file, not a folder: a folder of the name would not be started.
bool IsExistingFile(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// No only where the look-up says that no file of the name is there: a folder
// of the name, or no such file or folder. Any other failure (access denied,
// a drive that is not ready) says nothing of the file.
Answer MayFileBeThere(LPCWSTR name, LPCWSTR)
{
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? Answer::Yes : Answer::No;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Answer::No
                                                                          : Answer::Yes;
}

Answer IsSameFile(LPCWSTR name, LPCWSTR path)
{
    return SameFile(name, path);
}

Answer IsFileThereAndNamedBy(LPCWSTR name, LPCWSTR entry)
{
    if (!IsExistingFile(name))
        return Answer::No;
    return EntryNamesFile(entry, name);
}

}  // namespace

Answer EntryNamesFile(LPCWSTR entry, LPCWSTR path)
{
    return AskOfEntry(entry, IsSameFile, path);
}

Answer EntryFileGone(LPCWSTR entry)
{
    LPCWSTR text = SkipBlanks(entry);
    if (text[0] == L'"')
        ++text;
    // Every reading starts as the text does, so all of them lie on its drive.
    if (HoldsEnvironmentStrings(entry) || !IsOnFixedDrive(text))
        return Answer::No;
    switch (AskOfEntry(entry, MayFileBeThere, nullptr)) {
    case Answer::No:
        return Answer::Yes;
    case Answer::Yes:
        return Answer::No;
    case Answer::OutOfMemory:
        break;
    }
    return Answer::OutOfMemory;
}

Answer EntriesShareFile(LPCWSTR first, LPCWSTR second)
{
    return AskOfEntry(first, IsFileThereAndNamedBy, second);
}
