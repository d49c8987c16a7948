// KERNEL32 and SHLWAPI functions: system version, current directory, the
// program file's name, Sleep, file existence and long file names.
#include "state.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

using namespace sim::detail;

// Not logged: asking who one is changes nothing, and no order is fixed for it.
DWORD WINAPI GetCurrentThreadId()
{
    static std::atomic<DWORD> nextId{0x100};
    thread_local const DWORD id = nextId.fetch_add(4);
    return id;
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

namespace sim::detail {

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

}  // namespace

BOOL WINAPI PathFileExistsW(LPCWSTR path)
{
    if (Enter("PathFileExistsW"))
        return FALSE;
    const LockedState state;
    std::u16string file;
    return FindFile(state, ToU16(path), &file) ? TRUE : FALSE;
}

DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD length)
{
    if (Enter("GetLongPathNameW"))
        return 0;
    const LockedState state;
    std::u16string file;
    // Windows fails for a path that names nothing.
    if (!FindFile(state, ToU16(shortPath), &file))
        return 0;
    // A buffer that is too small gets nothing; the answer is the length
    // needed, terminator included.
    if (file.size() + 1 > length)
        return static_cast<DWORD>(file.size() + 1);
    std::memcpy(longPath, file.c_str(), 2 * (file.size() + 1));
    return static_cast<DWORD>(file.size());
}

namespace sim {

void SetVersion(DWORD major, DWORD minor)
{
    const LockedState state;
    state->major = major;
    state->minor = minor;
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
