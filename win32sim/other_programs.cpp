// Windows of other programs: each program's threads, a thread that stops
// answering for a while or for good, a window whose style change takes long,
// and the calls that wait for such a thread (SendMessageTimeoutW, and the style
// change that SetWindowLongW sends to the window's thread).
#include "state.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>

using namespace sim::detail;

namespace {

using Clock = std::chrono::steady_clock;

const DWORD kOwnProcessId = 0x4D0;
// Ids of the stand-in's own threads count up from 0x100 and never reach these.
const DWORD kOtherThreadBase = 0x40000000;

struct Stop {
    Clock::time_point until;  // time_point::max(): for good
    bool hung;
};

// Guarded by WaitMutex(). Reset renews the generation, which ends every wait
// of the run before it, and the ids of the threads, so that nothing of an
// earlier case meets a thread of a later one.
DWORD gGeneration = 0;

// Guarded by WaitMutex(); Reset renews it from these initialisers.
struct Programs {
    std::map<DWORD, Stop> stops;
    std::map<HWND, DWORD> styleChangeTimes;
    std::set<HWND> heldStyleChanges;  // begun, and not yet over
    int nextOwnThread = 0;
};
Programs gPrograms;

DWORD OtherThreadId(int program, int thread)
{
    return kOtherThreadBase | (gGeneration << 20) | (static_cast<DWORD>(program) << 10) |
           (static_cast<DWORD>(thread) << 2);
}

Clock::time_point After(DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return Clock::time_point::max();
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Waits until `until`, until Reset or until `over` is true; false when Reset
// ended the wait.
template <typename Over>
bool WaitFor(std::unique_lock<std::mutex>& lock, Clock::time_point until, Over over)
{
    const DWORD generation = gGeneration;
    auto reset = [generation] { return gGeneration != generation; };
    auto ends = [&] { return reset() || over(); };
    if (until == Clock::time_point::max())
        WaitChanged().wait(lock, ends);
    else
        (void)WaitChanged().wait_until(lock, until, ends);
    return !reset();
}

bool WaitFor(std::unique_lock<std::mutex>& lock, Clock::time_point until)
{
    return WaitFor(lock, until, [] { return false; });
}

DWORD WindowThread(HWND hwnd)
{
    const LockedState state;
    const Window* window = FindWindowEntry(hwnd);
    return window == nullptr ? 0 : window->threadId;
}

void SetWindowThread(HWND hwnd, DWORD thread)
{
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr)
        Unsupported("a window of another program that does not exist");
    window->threadId = thread;
}

}  // namespace

namespace sim::detail {

DWORD ProcessOfThread(DWORD thread)
{
    if ((thread & kOtherThreadBase) == 0)
        return kOwnProcessId;
    return kOwnProcessId + 4 * (1 + ((thread >> 10) & 0x3FF));
}

bool AwaitStyleChange(HWND hwnd)
{
    const DWORD thread = WindowThread(hwnd);
    if (thread == 0 || thread == GetCurrentThreadId())
        return true;
    std::unique_lock<std::mutex> lock(WaitMutex());
    auto stop = gPrograms.stops.find(thread);
    if (stop != gPrograms.stops.end() && !WaitFor(lock, stop->second.until))
        return false;
    auto slow = gPrograms.styleChangeTimes.find(hwnd);
    if (slow == gPrograms.styleChangeTimes.end())
        return true;
    const Clock::time_point until = After(slow->second);
    gPrograms.styleChangeTimes.erase(slow);
    (void)gPrograms.heldStyleChanges.insert(hwnd);
    const bool reached = WaitFor(lock, until, [hwnd] {
        return gPrograms.heldStyleChanges.count(hwnd) == 0;
    });
    (void)gPrograms.heldStyleChanges.erase(hwnd);
    return reached;
}

void ResetOtherPrograms()
{
    std::lock_guard<std::mutex> lock(WaitMutex());
    gGeneration = (gGeneration + 1) & 0x3FF;
    gPrograms = Programs();
    WaitChanged().notify_all();
}

}  // namespace sim::detail

// A thread that has not looked at its messages for long counts as hung, and
// SMTO_ABORTIFHUNG gives up on it at once; otherwise the call waits for the
// answer up to its timeout.
LRESULT WINAPI SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM, LPARAM, UINT flags,
                                   UINT timeout, PDWORD_PTR result)
{
    if (Enter("SendMessageTimeoutW"))
        return 0;
    if (message != WM_NULL)
        Unsupported("SendMessageTimeoutW with another message than WM_NULL");
    if ((flags & ~static_cast<UINT>(SMTO_BLOCK | SMTO_ABORTIFHUNG)) != 0)
        Unsupported("SendMessageTimeoutW with other flags than SMTO_BLOCK and SMTO_ABORTIFHUNG");
    const DWORD thread = WindowThread(hwnd);
    if (thread == 0)
        return 0;
    {
        std::unique_lock<std::mutex> lock(WaitMutex());
        auto stop = gPrograms.stops.find(thread);
        if (thread != GetCurrentThreadId() && stop != gPrograms.stops.end()) {
            if (stop->second.hung && (flags & SMTO_ABORTIFHUNG) != 0)
                return 0;
            const Clock::time_point bound = After(timeout);
            if (stop->second.until > bound) {
                (void)WaitFor(lock, bound);
                return 0;
            }
            if (!WaitFor(lock, stop->second.until))
                return 0;
        }
    }
    if (result != nullptr)
        *result = 0;
    return 1;
}

namespace sim {

void OwnByProgramThread(HWND hwnd, int program, int thread)
{
    if (program < 1 || program > 0x3FF || thread < 0 || thread > 0xFF)
        Unsupported("a program or thread number out of range");
    DWORD id = 0;
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        id = OtherThreadId(program, thread);
    }
    SetWindowThread(hwnd, id);
}

void OwnByOtherProgram(HWND hwnd, bool answers)
{
    // Numbers from 0x80 up, apart from those that a case gives itself.
    int thread = 0;
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        thread = 0x80 + gPrograms.nextOwnThread++;
    }
    OwnByProgramThread(hwnd, 1, thread);
    if (!answers)
        StopThreadOf(hwnd, INFINITE, true);
}

void StopThreadOf(HWND hwnd, DWORD milliseconds, bool hung)
{
    const DWORD thread = WindowThread(hwnd);
    if ((thread & kOtherThreadBase) == 0)
        Unsupported("StopThreadOf a window that no other program owns");
    std::lock_guard<std::mutex> lock(WaitMutex());
    gPrograms.stops[thread] = Stop{After(milliseconds), hung};
}

void BlockStyleChange(HWND hwnd, DWORD milliseconds)
{
    std::lock_guard<std::mutex> lock(WaitMutex());
    gPrograms.styleChangeTimes[hwnd] = milliseconds;
}

void ReleaseStyleChange(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(WaitMutex());
    (void)gPrograms.styleChangeTimes.erase(hwnd);
    (void)gPrograms.heldStyleChanges.erase(hwnd);
    WaitChanged().notify_all();
}

}  // namespace sim
