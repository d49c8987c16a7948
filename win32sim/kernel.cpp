// KERNEL32 and SHLWAPI functions: system version, current directory, the
// program file's name, Sleep, drives, the error mode, file existence,
// attributes and long file names, and environment strings.
#include "state.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace sim::detail;

namespace {

// Ids of this process's threads, each given once, as on Windows a multiple of
// four; 0 names no thread.
std::atomic<DWORD> gNextThreadId{0x100};
thread_local DWORD gThreadId = 0;

}  // namespace

namespace sim::detail {

DWORD NewThreadId()
{
    return gNextThreadId.fetch_add(4);
}

void TakeThreadId(DWORD id)
{
    gThreadId = id;
}

}  // namespace sim::detail

// Not logged: asking who one is changes nothing, and no order is fixed for it.
// A thread that CreateThread did not start gets its id at its first question.
DWORD WINAPI GetCurrentThreadId()
{
    if (gThreadId == 0)
        gThreadId = NewThreadId();
    return gThreadId;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info)
{
    if (Enter("GetVersionExA"))
        return FALSE;
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    const LockedState state;
    info->dwMajorVersion = state->major;
    info->dwMinorVersion = state->minor;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = 2;  // VER_PLATFORM_WIN32_NT
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD length, LPWSTR buffer)
{
    if (Enter("GetCurrentDirectoryW"))
        return 0;
    const LockedState state;
    const std::u16string& directory = state->currentDirectory;
    // As on Windows: a buffer that is too small gets nothing, and the answer is
    // the length needed, terminator included.
    if (directory.size() + 1 > length)
        return static_cast<DWORD>(directory.size() + 1);
    std::memcpy(buffer, directory.c_str(), 2 * (directory.size() + 1));
    return static_cast<DWORD>(directory.size());
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (Enter("GetModuleFileNameW"))
        return 0;
    if (module != nullptr)
        Unsupported("GetModuleFileNameW of a module other than the program file");
    const LockedState state;
    const std::u16string& name = state->moduleFileName;
    // As Windows 2000 and XP do: a name that does not fit is cut off at the
    // buffer's size, without a terminator and without an error code, and the
    // answer is that size.
    if (name.size() >= size) {
        std::memcpy(buffer, name.c_str(), 2 * static_cast<std::size_t>(size));
        return size;
    }
    std::memcpy(buffer, name.c_str(), 2 * (name.size() + 1));
    return static_cast<DWORD>(name.size());
}

namespace {

// The stand-in's time that the pauses took without taking it really: each
// moves the tick count on by its length. Not renewed by Reset, as the tick
// count never runs back.
std::atomic<DWORD> gPausedTime{0};

}  // namespace

namespace sim::detail {

DWORD PausedTime()
{
    return gPausedTime.load();
}

bool NotePause(DWORD milliseconds)
{
    bool real = false;
    bool fail = false;
    void (*hook)(DWORD) = nullptr;
    {
        const LockedState state;
        state->sleeps.push_back(milliseconds);
        real = state->realSleep;
        hook = state->onSleep;
        if (state->throwOnSleep > 0 && --state->throwOnSleep == 0)
            fail = true;
    }
    if (!real)
        gPausedTime += milliseconds;
    if (hook != nullptr)
        hook(milliseconds);
    if (fail)
        throw sim::EndedFromOutside();
    return real;
}

}  // namespace sim::detail

void WINAPI Sleep(DWORD milliseconds)
{
    (void)Enter("Sleep");
    if (NotePause(milliseconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

enum class PathKind { None, File, Folder };

// The file's path as AddFile gave it, for that path or another name of the
// file, letter case ignored; false when there is no such file. The running
// program's own file is there too. The caller holds the state's mutex.
bool FindFile(const State& state, const std::u16string& wanted, std::u16string* file)
{
    if (SameName(wanted, state.moduleFileName)) {
        *file = state.moduleFileName;
        return true;
    }
    for (const std::u16string& path : state.files) {
        if (SameName(wanted, path)) {
            *file = path;
            return true;
        }
    }
    for (const auto& name : state.shortNames) {
        if (SameName(wanted, name.first))
            return FindFile(state, name.second, file);
    }
    return false;
}

// True when `path` lies in the folder `folder`, and then that folder's path as
// `path` spells it.
bool LiesIn(const std::u16string& path, const std::u16string& folder, std::u16string* found)
{
    if (folder.empty() || path.size() <= folder.size() || path[folder.size()] != u'\\')
        return false;
    const std::u16string head = path.substr(0, folder.size());
    if (!SameName(head, folder))
        return false;
    *found = head;
    return true;
}

// A folder that AddFolder gave, or one that holds a file or folder that is
// there: a file's folders exist on Windows as surely as the file. A folder may
// be asked for with a trailing backslash.
bool FindFolder(const State& state, std::u16string wanted, std::u16string* folder)
{
    if (!wanted.empty() && wanted.back() == u'\\')
        wanted.pop_back();
    for (const std::u16string& path : state.folders) {
        if (SameName(wanted, path)) {
            *folder = path;
            return true;
        }
    }
    if (LiesIn(state.moduleFileName, wanted, folder))
        return true;
    for (const std::u16string& path : state.files) {
        if (LiesIn(path, wanted, folder))
            return true;
    }
    for (const std::u16string& path : state.folders) {
        if (LiesIn(path, wanted, folder))
            return true;
    }
    return false;
}

PathKind FindPath(const State& state, const std::u16string& wanted, std::u16string* found)
{
    if (FindFile(state, wanted, found))
        return PathKind::File;
    if (FindFolder(state, wanted, found))
        return PathKind::Folder;
    return PathKind::None;
}

bool IsDriveLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "\\server\" of a share's path, or empty for any other path.
std::u16string ServerOf(const std::u16string& path)
{
    if (path.size() < 3 || path[0] != u'\\' || path[1] != u'\\')
        return std::u16string();
    const std::size_t end = path.find(u'\\', 2);
    return end == std::u16string::npos ? path + u'\\' : path.substr(0, end + 1);
}

// The failure that a look-up of `path` meets before any file is looked for,
// or 0: a letter without a drive, a server of which no file is known (the
// stand-in has no network; a server that holds nothing cannot be reached),
// or a refused file or folder. The caller holds the state's lock.
DWORD LookUpError(State& state, const std::u16string& path)
{
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':' &&
        state.drives.find(Upper(path[0])) == state.drives.end())
        return ERROR_PATH_NOT_FOUND;
    const std::u16string server = ServerOf(path);
    if (!server.empty()) {
        std::u16string found;
        if (!FindFolder(state, server.substr(0, server.size() - 1), &found))
            return ERROR_BAD_NETPATH;
    }
    for (const auto& refused : state.refusedLookUps) {
        std::u16string found;
        if (!SameName(path, refused.first) && !LiesIn(path, refused.first, &found))
            continue;
        if (refused.second == ERROR_NOT_READY && (state.errorMode & SEM_FAILCRITICALERRORS) == 0)
            ++state.criticalErrorBoxes;
        return refused.second;
    }
    return 0;
}

// Why nothing was found at `path`, as Windows tells it: no such file in a
// folder that is there, or no such folder.
DWORD MissingError(const State& state, const std::u16string& path)
{
    const std::size_t last = path.rfind(u'\\');
    if (last == std::u16string::npos)
        Unsupported("a look-up of a path without a folder");
    std::u16string folder = path.substr(0, last);
    std::u16string found;
    const bool driveRoot = folder.size() == 2 && folder[1] == u':';
    return driveRoot || FindFolder(state, folder, &found) ? ERROR_FILE_NOT_FOUND
                                                          : ERROR_PATH_NOT_FOUND;
}

// What a look-up of `path` finds, with the failure in the thread's last error
// where it finds nothing. The caller holds the state's lock.
PathKind LookUp(State& state, const std::u16string& path, std::u16string* found)
{
    if (const DWORD error = LookUpError(state, path)) {
        SetLastError(error);
        return PathKind::None;
    }
    const PathKind kind = FindPath(state, path, found);
    if (kind == PathKind::None)
        SetLastError(MissingError(state, path));
    return kind;
}

// True for a part of a path that could be an 8.3 name: one to eight
// characters, then at most a dot and one to three more, none of them + , ; = [ ].
bool MayBeShortName(const std::u16string& part)
{
    if (part.find_first_of(u"+,;=[]") != std::u16string::npos)
        return false;
    const std::size_t dot = part.find(u'.');
    if (dot == std::u16string::npos)
        return !part.empty() && part.size() <= 8;
    const std::size_t extension = part.size() - dot - 1;
    return dot >= 1 && dot <= 8 && extension >= 1 && extension <= 3 &&
           part.find(u'.', dot + 1) == std::u16string::npos;
}

// The parts of a path between its backslashes, the drive first.
std::vector<std::u16string> PathParts(const std::u16string& path)
{
    std::vector<std::u16string> parts;
    std::size_t start = 0;
    for (std::size_t end = path.find(u'\\'); end != std::u16string::npos;
         end = path.find(u'\\', start)) {
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    parts.push_back(path.substr(start));
    return parts;
}

// GetLongPathNameW's answer for `given`, which names the file or folder
// `found` (its path as AddFile or AddFolder gave it), as Windows and Wine give
// it: the drive and each part that is long already stay as given, letter case
// and all; a part that may be an 8.3 name is looked up and answered as the
// file system spells it, in its own letter case.
std::u16string LongForm(const std::u16string& given, const std::u16string& found)
{
    std::vector<std::u16string> givenParts = PathParts(given);
    const std::vector<std::u16string> foundParts = PathParts(found);
    // A folder asked for with its trailing backslash keeps it.
    const bool trailing = givenParts.size() > 1 && givenParts.back().empty();
    if (trailing)
        givenParts.pop_back();
    if (givenParts.size() != foundParts.size())
        Unsupported("GetLongPathNameW of a path whose parts are not those of its file");
    std::u16string answer = givenParts[0];
    for (std::size_t i = 1; i < givenParts.size(); ++i)
        answer += u'\\' + (MayBeShortName(givenParts[i]) ? foundParts[i] : givenParts[i]);
    return trailing ? answer + u'\\' : answer;
}

// The text at `start`, which is a percent sign, up to the next percent sign:
// the value of the name between them where it is set, else that text as it
// stands; false, with nothing taken, where no percent sign follows.
bool ExpandOne(const State& state, const std::u16string& text, std::size_t start,
               std::u16string* expanded, std::size_t* length)
{
    const std::size_t end = text.find(u'%', start + 1);
    if (end == std::u16string::npos)
        return false;
    *length = end - start + 1;
    const auto variable = state.environment.find(text.substr(start + 1, end - start - 1));
    *expanded = variable != state.environment.end() ? variable->second
                                                     : text.substr(start, *length);
    return true;
}

}  // namespace

UINT WINAPI GetDriveTypeW(LPCWSTR rootPath)
{
    if (Enter("GetDriveTypeW"))
        return DRIVE_UNKNOWN;
    const std::u16string root = ToU16(rootPath);
    if (root.size() != 3 || !IsDriveLetter(root[0]) || root[1] != u':' || root[2] != u'\\')
        Unsupported("GetDriveTypeW of anything but a drive's root");
    const LockedState state;
    const auto drive = state->drives.find(Upper(root[0]));
    return drive == state->drives.end() ? DRIVE_NO_ROOT_DIR : drive->second;
}

UINT WINAPI SetErrorMode(UINT mode)
{
    (void)Enter("SetErrorMode");
    const LockedState state;
    const UINT old = state->errorMode;
    state->errorMode = mode;
    return old;
}

BOOL WINAPI PathFileExistsW(LPCWSTR path)
{
    if (Enter("PathFileExistsW"))
        return FALSE;
    const LockedState state;
    std::u16string found;
    return LookUp(state, ToU16(path), &found) != PathKind::None ? TRUE : FALSE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path)
{
    if (Enter("GetFileAttributesW")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    }
    const LockedState state;
    std::u16string found;
    switch (LookUp(state, ToU16(path), &found)) {
    case PathKind::File:
        // What a file copied in or written gets; no program relies on it.
        return FILE_ATTRIBUTE_ARCHIVE;
    case PathKind::Folder:
        return FILE_ATTRIBUTE_DIRECTORY;
    case PathKind::None:
        break;
    }
    return INVALID_FILE_ATTRIBUTES;
}

DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD length)
{
    if (Enter("GetLongPathNameW"))
        return 0;
    const LockedState state;
    const std::u16string given = ToU16(shortPath);
    std::u16string found;
    // Windows fails for a path that names nothing.
    if (LookUp(state, given, &found) == PathKind::None)
        return 0;
    const std::u16string file = LongForm(given, found);
    // A buffer that is too small gets nothing; the answer is the length
    // needed, terminator included.
    if (file.size() + 1 > length)
        return static_cast<DWORD>(file.size() + 1);
    std::memcpy(longPath, file.c_str(), 2 * (file.size() + 1));
    return static_cast<DWORD>(file.size());
}

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (Enter("ExpandEnvironmentStringsW"))
        return 0;
    const LockedState state;
    const std::u16string text = ToU16(source);
    // A name that is not set stays as it is written, percent signs and all, and
    // the text after its closing percent sign is read afresh.
    std::u16string expanded;
    for (std::size_t i = 0; i < text.size();) {
        std::u16string value;
        std::size_t length = 0;
        if (text[i] == u'%' && ExpandOne(state, text, i, &value, &length)) {
            expanded += value;
            i += length;
        } else {
            expanded += text[i];
            ++i;
        }
    }
    // The answer counts the terminator; a buffer that is too small gets
    // nothing that is relied on, and the answer is the size needed.
    const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (destination != nullptr && needed <= size)
        std::memcpy(destination, expanded.c_str(), 2 * static_cast<std::size_t>(needed));
    return needed;
}

// Not logged: measuring a text touches nothing of the system. A null text
// has no characters, as on Windows.
int WINAPI lstrlenW(LPCWSTR text)
{
    if (text == nullptr)
        return 0;
    int length = 0;
    while (text[length] != L'\0')
        ++length;
    return length;
}

namespace sim {

void SetVersion(DWORD major, DWORD minor)
{
    {
        const LockedState state;
        state->major = major;
        state->minor = minor;
    }
    StartProcess();
}

void SetCurrentDirectory(LPCWSTR directory)
{
    const LockedState state;
    state->currentDirectory = ToU16(directory);
}

void AddFile(LPCWSTR path)
{
    const LockedState state;
    state->files.push_back(ToU16(path));
}

void AddFolder(LPCWSTR path)
{
    const LockedState state;
    state->folders.push_back(ToU16(path));
}

void SetDriveType(WCHAR letter, UINT type)
{
    const LockedState state;
    if (type == DRIVE_NO_ROOT_DIR)
        state->drives.erase(Upper(letter));
    else
        state->drives[Upper(letter)] = type;
}

void RefuseLookUps(LPCWSTR path, DWORD error)
{
    const LockedState state;
    state->refusedLookUps.emplace_back(ToU16(path), error);
}

int CriticalErrorBoxes()
{
    const LockedState state;
    return state->criticalErrorBoxes;
}

UINT ErrorMode()
{
    const LockedState state;
    return state->errorMode;
}

void SetEnvironmentString(LPCWSTR name, LPCWSTR value)
{
    const LockedState state;
    state->environment[ToU16(name)] = ToU16(value);
}

void SetModuleFileName(LPCWSTR path)
{
    const LockedState state;
    state->moduleFileName = ToU16(path);
}

void AddShortName(LPCWSTR shortPath, LPCWSTR path)
{
    const LockedState state;
    state->shortNames.emplace_back(ToU16(shortPath), ToU16(path));
}

std::vector<DWORD> Sleeps()
{
    const LockedState state;
    return state->sleeps;
}

void RealSleep(bool real)
{
    const LockedState state;
    state->realSleep = real;
}

void ThrowOnSleep(int nth)
{
    const LockedState state;
    state->throwOnSleep = nth;
}

void OnSleep(void (*hook)(DWORD milliseconds))
{
    const LockedState state;
    state->onSleep = hook;
}

}  // namespace sim
