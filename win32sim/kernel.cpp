// KERNEL32 and SHLWAPI functions: system version, current directory, Sleep and
// file existence.
#include "state.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <stdexcept>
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
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    info->dwMajorVersion = state.major;
    info->dwMinorVersion = state.minor;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = 2;  // VER_PLATFORM_WIN32_NT
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryW(DWORD length, LPWSTR buffer)
{
    if (Enter("GetCurrentDirectoryW"))
        return 0;
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    const std::u16string& directory = state.currentDirectory;
    // As on Windows: a buffer that is too small gets nothing, and the answer is
    // the length needed, terminator included.
    if (directory.size() + 1 > length)
        return static_cast<DWORD>(directory.size() + 1);
    std::memcpy(buffer, directory.c_str(), 2 * (directory.size() + 1));
    return static_cast<DWORD>(directory.size());
}

namespace sim::detail {

bool NotePause(DWORD milliseconds)
{
    State& state = GetState();
    bool real = false;
    bool fail = false;
    void (*hook)(DWORD) = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        state.sleeps.push_back(milliseconds);
        real = state.realSleep;
        hook = state.onSleep;
        if (state.throwOnSleep > 0 && --state.throwOnSleep == 0)
            fail = true;
    }
    if (hook != nullptr)
        hook(milliseconds);
    if (fail)
        throw std::runtime_error("win32sim: Sleep told to throw");
    return real;
}

}  // namespace sim::detail

void WINAPI Sleep(DWORD milliseconds)
{
    (void)Enter("Sleep");
    if (NotePause(milliseconds))
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL WINAPI PathFileExistsW(LPCWSTR path)
{
    if (Enter("PathFileExistsW"))
        return FALSE;
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    const std::u16string wanted = ToU16(path);
    for (const std::u16string& file : state.files) {
        if (!NoCaseLess()(wanted, file) && !NoCaseLess()(file, wanted))
            return TRUE;
    }
    return FALSE;
}

namespace sim {

void SetVersion(DWORD major, DWORD minor)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.major = major;
    state.minor = minor;
}

void SetCurrentDirectory(LPCWSTR directory)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.currentDirectory = ToU16(directory);
}

void AddFile(LPCWSTR path)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.files.push_back(ToU16(path));
}

std::vector<DWORD> Sleeps()
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.sleeps;
}

void RealSleep(bool real)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.realSleep = real;
}

void ThrowOnSleep(int nth)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.throwOnSleep = nth;
}

void OnSleep(void (*hook)(DWORD milliseconds))
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.onSleep = hook;
}

}  // namespace sim
