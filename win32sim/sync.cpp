// KERNEL32 threads, events, waits and critical sections, the tick count, and
// the part of USER32 that lets messages sent from another thread in while a
// thread waits (MsgWaitForMultipleObjects, PeekMessageW with PM_QS_SENDMESSAGE).
#include "state.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <thread>

using namespace sim::detail;

namespace {

// A handle of CreateThread or CreateEventW. Its fields are guarded by gWaitMutex.
struct Waitable {
    bool isThread = false;
    bool signalled = false;  // a thread: it has ended; an event: it is set
    bool manualReset = false;
    bool detached = false;  // a thread whose handle was closed while it ran
    std::thread thread;
};

// A message that another thread sends to a window of the thread that lets it in.
struct SentMessage {
    DWORD thread;
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool done;
};

// Not part of the state that Reset renews: a thread runs on across it.
std::atomic<int> gRunningThreads{0};
std::atomic<int> gPausesEndedBySignal{0};
std::list<SentMessage*> gSentMessages;

bool SentMessageWaits(DWORD thread)
{
    for (const SentMessage* sent : gSentMessages) {
        if (sent->thread == thread && !sent->done)
            return true;
    }
    return false;
}

// Takes the signal of an auto-reset event, as a satisfied wait does.
bool TakeSignal(Waitable& object)
{
    if (!object.signalled)
        return false;
    if (!object.isThread && !object.manualReset)
        object.signalled = false;
    return true;
}

std::chrono::steady_clock::time_point DeadlineAfter(DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

bool WaitUntil(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::time_point deadline,
               const std::function<bool()>& ready)
{
    if (deadline == std::chrono::steady_clock::time_point::max()) {
        WaitChanged().wait(lock, ready);
        return true;
    }
    return WaitChanged().wait_until(lock, deadline, ready);
}

}  // namespace

namespace sim::detail {

// Never destroyed: helper threads of the programs may still wait on them while
// the test process ends.
std::mutex& WaitMutex()
{
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

std::condition_variable& WaitChanged()
{
    static std::condition_variable& changed = *new std::condition_variable;
    return changed;
}

}  // namespace sim::detail

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD threadId)
{
    if (Enter("CreateThread"))
        return nullptr;
    if (flags != 0)
        Unsupported("CreateThread with creation flags");
    Waitable* thread = new Waitable;
    thread->isThread = true;
    ++gRunningThreads;
    std::lock_guard<std::mutex> lock(WaitMutex());
    thread->thread = std::thread([thread, start, parameter] {
        (void)start(parameter);
        --gRunningThreads;
        std::lock_guard<std::mutex> lock(WaitMutex());
        thread->signalled = true;
        WaitChanged().notify_all();
        // Nobody holds the handle any more: the thread takes its record along.
        if (thread->detached)
            delete thread;
    });
    if (threadId != nullptr)
        *threadId = 0x1234;
    return thread;
}

// A wait for a thread is logged. A bounded wait on an event is a pause, as
// Sleep is (logged, counted, hooked, and without real time unless RealSleep),
// which ends early when the event is set. An unbounded wait on an event is a
// helper's own business, whose order beside other threads is not fixed: not
// logged.
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    Waitable* object = static_cast<Waitable*>(handle);
    // Windows answers a null handle with a failure, for both calls.
    if (object == nullptr)
        return WAIT_FAILED;
    bool isThread = false;
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        isThread = object->isThread;
    }
    const bool pause = !isThread && milliseconds != INFINITE;
    if ((isThread || pause) && Enter("WaitForSingleObject"))
        return WAIT_FAILED;
    const bool real = !pause || NotePause(milliseconds);
    std::unique_lock<std::mutex> lock(WaitMutex());
    auto signalled = [object] { return object->signalled; };
    if (!real ? !signalled() : !WaitUntil(lock, DeadlineAfter(milliseconds), signalled))
        return WAIT_TIMEOUT;
    (void)TakeSignal(*object);
    if (pause)
        ++gPausesEndedBySignal;
    return WAIT_OBJECT_0;
}

BOOL WINAPI CloseHandle(HANDLE handle)
{
    Waitable* object = static_cast<Waitable*>(handle);
    if (object == nullptr) {
        (void)Enter("CloseHandle");
        return FALSE;
    }
    bool isThread = false;
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        isThread = object->isThread;
    }
    if (isThread && Enter("CloseHandle"))
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        if (isThread && !object->signalled) {
            // Windows lets a thread run on without its handle.
            object->thread.detach();
            object->detached = true;
            return TRUE;
        }
    }
    if (isThread)
        object->thread.join();
    delete object;
    return TRUE;
}

HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState,
                           LPCWSTR name)
{
    if (name != nullptr)
        Unsupported("CreateEventW with a name");
    Waitable* event = new Waitable;
    event->manualReset = manualReset != FALSE;
    event->signalled = initialState != FALSE;
    return event;
}

BOOL WINAPI SetEvent(HANDLE handle)
{
    Waitable* event = static_cast<Waitable*>(handle);
    if (event == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(WaitMutex());
    if (event->isThread)
        Unsupported("SetEvent on a thread");
    event->signalled = true;
    WaitChanged().notify_all();
    return TRUE;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask)
{
    if (count != 1 || waitAll != FALSE || wakeMask != QS_SENDMESSAGE)
        Unsupported("MsgWaitForMultipleObjects other than for one handle and sent messages");
    Waitable* object = static_cast<Waitable*>(handles[0]);
    if (object == nullptr)
        return WAIT_FAILED;
    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(WaitMutex());
    auto ready = [object, self] { return object->signalled || SentMessageWaits(self); };
    if (!WaitUntil(lock, DeadlineAfter(milliseconds), ready))
        return WAIT_TIMEOUT;
    if (TakeSignal(*object))
        return WAIT_OBJECT_0;
    return WAIT_OBJECT_0 + count;
}

// Only the form that lets sent messages in: a sent message is never handed out,
// so the answer is always that no message was found.
BOOL WINAPI PeekMessageW(LPMSG, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (hwnd != nullptr || filterMin != 0 || filterMax != 0 ||
        removeMessage != (PM_NOREMOVE | PM_QS_SENDMESSAGE))
        Unsupported("PeekMessageW other than for sent messages only");
    const DWORD self = GetCurrentThreadId();
    for (;;) {
        SentMessage* next = nullptr;
        {
            std::lock_guard<std::mutex> lock(WaitMutex());
            for (SentMessage* sent : gSentMessages) {
                if (sent->thread == self && !sent->done) {
                    next = sent;
                    break;
                }
            }
        }
        if (next == nullptr)
            return FALSE;
        (void)SendMessageW(next->hwnd, next->message, next->wParam, next->lParam);
        std::lock_guard<std::mutex> lock(WaitMutex());
        next->done = true;
        WaitChanged().notify_all();
    }
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->lock = new std::recursive_mutex;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section)
{
    static_cast<std::recursive_mutex*>(section->lock)->lock();
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    static_cast<std::recursive_mutex*>(section->lock)->unlock();
}

// Not logged, as GetCurrentThreadId.
DWORD WINAPI GetTickCount()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

namespace sim {

int RunningThreads()
{
    return gRunningThreads.load();
}

int PausesEndedBySignal()
{
    return gPausesEndedBySignal.load();
}

bool SendFromOtherThread(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    SentMessage sent{GetWindowThreadProcessId(hwnd, nullptr), hwnd, message, wParam, lParam,
                     false};
    if (sent.thread == GetCurrentThreadId())
        Unsupported("SendFromOtherThread from the window's own thread");
    std::unique_lock<std::mutex> lock(WaitMutex());
    gSentMessages.push_back(&sent);
    WaitChanged().notify_all();
    const bool done = WaitChanged().wait_for(lock, std::chrono::seconds(10),
                                             [&sent] { return sent.done; });
    gSentMessages.remove(&sent);
    return done;
}

}  // namespace sim
