// KERNEL32 threads, events, named mutexes and file mappings, the handles of
// tokens, waits and critical sections, the
// tick count, and the part of USER32 that waits for messages: what lets
// messages sent from another thread in while a thread waits
// (MsgWaitForMultipleObjects, PeekMessageW with PM_QS_SENDMESSAGE), and the
// wait of a message loop for any input, its timers among it.
#include "state.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <thread>

using namespace sim::detail;

namespace {

// A handle of CreateThread or CreateEventW. Its fields are guarded by gWaitMutex.
struct Waitable {
    bool isThread = false;
    bool signalled = false;  // a thread: it has ended; an event: it is set
    bool manualReset = false;
    bool detached = false;  // a thread whose handle was closed while it ran
    std::u16string mutexName;  // a named mutex; it is never waited on
    // A named file mapping's memory; it is never waited on, nor is a token.
    std::shared_ptr<SharedMemory> memory;
    bool isToken = false;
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
std::atomic<int> gHandleWaiters{0};
std::atomic<int> gWaitsEndedByBound{0};
// What GetTickCount adds to the time since the test process started and the
// pauses'; Reset sets it back to 0.
std::atomic<DWORD> gTickOffset{0};
// While set, real time no longer moves the tick count (StopRealClock).
std::atomic<bool> gRealClockStopped{false};
std::atomic<DWORD> gRealClockStoppedAt{0};
std::list<SentMessage*> gSentMessages;
// Messages posted so far, so that a wait for input sees a new one.
unsigned gPosted = 0;
// Handles of each named mutex that the own process holds.
std::map<std::u16string, int, NoCaseLess> gOwnMutexes;
// The named file mappings that the own process holds a handle of, and the
// views that it has mapped, each with its memory. Windows maps every view at
// an address of its own; here the views of one mapping share its address,
// which the programs do not tell apart.
std::map<std::u16string, std::weak_ptr<SharedMemory>, NoCaseLess> gOwnMappings;
std::multimap<const void*, std::shared_ptr<SharedMemory>> gViews;
thread_local DWORD gLastError = 0;

// A name of a named object may hold no backslash but that of its namespace's
// prefix.
bool IsObjectName(LPCWSTR name)
{
    std::u16string bare = ToU16(name);
    for (const std::u16string prefix : {u"Local\\", u"Global\\"}) {
        if (bare.compare(0, prefix.size(), prefix) == 0)
            bare = bare.substr(prefix.size());
    }
    return bare.find(u'\\') == std::u16string::npos;
}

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

void NotePosted()
{
    {
        std::lock_guard<std::mutex> lock(WaitMutex());
        ++gPosted;
    }
    WaitChanged().notify_all();
}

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

HANDLE NewTokenHandle()
{
    Waitable* token = new Waitable;
    token->isToken = true;
    return token;
}

bool IsTokenHandle(HANDLE handle)
{
    const Waitable* object = static_cast<const Waitable*>(handle);
    std::lock_guard<std::mutex> lock(WaitMutex());
    return object != nullptr && object->isToken;
}

}  // namespace sim::detail

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES, std::size_t, LPTHREAD_START_ROUTINE start,
                           LPVOID parameter, DWORD flags, LPDWORD threadId)
{
    if (Enter("CreateThread"))
        return nullptr;
    if ((flags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0)
        Unsupported("CreateThread with creation flags");
    Waitable* thread = new Waitable;
    thread->isThread = true;
    ++gRunningThreads;
    const DWORD id = NewThreadId();
    std::lock_guard<std::mutex> lock(WaitMutex());
    thread->thread = std::thread([thread, start, parameter, id] {
        TakeThreadId(id);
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
        *threadId = id;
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
    if (!object->mutexName.empty()) {
        std::lock_guard<std::mutex> lock(WaitMutex());
        if (--gOwnMutexes[object->mutexName] == 0)
            gOwnMutexes.erase(object->mutexName);
    }
    // A named mapping goes with its last handle and view.
    delete object;
    return TRUE;
}

DWORD WINAPI GetLastError()
{
    return gLastError;
}

void WINAPI SetLastError(DWORD error)
{
    gLastError = error;
}

// Only named memory of the paging file, which the programs share with their
// other processes. An object of the name that is there already keeps its size.
HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name)
{
    if (Enter("CreateFileMappingW")) {
        gLastError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    if (file != INVALID_HANDLE_VALUE || protect != PAGE_READWRITE || maximumSizeHigh != 0 ||
        maximumSizeLow == 0 || name == nullptr)
        Unsupported("CreateFileMappingW other than of named read-write memory");
    if (!IsObjectName(name)) {
        gLastError = ERROR_BAD_PATHNAME;
        return nullptr;
    }
    std::shared_ptr<SharedMemory> memory;
    bool foreign = false;
    {
        const LockedState state;
        auto held = state->foreignMappings.find(ToU16(name));
        if (held != state->foreignMappings.end()) {
            if (held->second == nullptr) {
                gLastError = ERROR_ACCESS_DENIED;
                return nullptr;
            }
            memory = held->second;
            foreign = true;
        }
    }
    Waitable* mapping = new Waitable;
    std::lock_guard<std::mutex> lock(WaitMutex());
    if (!foreign)
        memory = gOwnMappings[ToU16(name)].lock();
    const bool exists = memory != nullptr;
    if (!exists) {
        // The paging file's memory starts out zero.
        memory = std::make_shared<SharedMemory>();
        memory->bytes.assign(maximumSizeLow, 0);
        gOwnMappings[ToU16(name)] = memory;
    }
    mapping->memory = memory;
    gLastError = exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return mapping;
}

LPVOID WINAPI MapViewOfFile(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                            SIZE_T bytes)
{
    if (Enter("MapViewOfFile")) {
        gLastError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    Waitable* mapping = static_cast<Waitable*>(handle);
    std::lock_guard<std::mutex> lock(WaitMutex());
    if (mapping == nullptr || mapping->memory == nullptr)
        Unsupported("MapViewOfFile of a handle that is no file mapping");
    if ((access != FILE_MAP_READ && access != FILE_MAP_WRITE) || offsetHigh != 0 ||
        offsetLow != 0 || bytes == 0 || bytes > mapping->memory->bytes.size())
        Unsupported("MapViewOfFile other than of the mapping's start, for reading or writing");
    void* const view = mapping->memory->bytes.data();
    gViews.emplace(view, mapping->memory);
    return view;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID view)
{
    if (Enter("UnmapViewOfFile"))
        return FALSE;
    std::lock_guard<std::mutex> lock(WaitMutex());
    const auto found = gViews.find(view);
    if (found == gViews.end())
        return FALSE;
    gViews.erase(found);
    return TRUE;
}

// Only named mutexes, which the programs take to tell whether another process
// runs; a name may hold no backslash but that of its namespace's prefix.
HANDLE WINAPI CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (Enter("CreateMutexW")) {
        gLastError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    if (name == nullptr || initialOwner != FALSE)
        Unsupported("CreateMutexW without a name, or owned at once");
    if (!IsObjectName(name)) {
        gLastError = ERROR_BAD_PATHNAME;
        return nullptr;
    }
    DWORD foreign = ERROR_SUCCESS;
    {
        const LockedState state;
        auto held = state->foreignMutexes.find(ToU16(name));
        if (held != state->foreignMutexes.end())
            foreign = held->second;
    }
    if (foreign == ERROR_ACCESS_DENIED) {
        gLastError = foreign;
        return nullptr;
    }
    Waitable* mutex = new Waitable;
    mutex->mutexName = ToU16(name);
    std::lock_guard<std::mutex> lock(WaitMutex());
    const bool exists = foreign != ERROR_SUCCESS || gOwnMutexes.count(mutex->mutexName) != 0;
    ++gOwnMutexes[mutex->mutexName];
    gLastError = exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    return mutex;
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

namespace {

bool InputWaits(DWORD thread)
{
    {
        const LockedState state;
        if (!state->queue.empty())
            return true;
    }
    std::lock_guard<std::mutex> lock(WaitMutex());
    return SentMessageWaits(thread);
}

// The stand-in's time moves on by the pause: each timer that comes due posts
// its WM_TIMER.
void RunTimers(DWORD pause)
{
    bool posted = false;
    {
        const LockedState state;
        for (auto& entry : state->timers) {
            Timer& timer = entry.second;
            timer.remaining -= pause < timer.remaining ? pause : timer.remaining;
            if (timer.remaining != 0)
                continue;
            timer.remaining = timer.elapse;
            state->queue.push_back(MSG{reinterpret_cast<HWND>(entry.first.first), WM_TIMER,
                                       entry.first.second, 0, 0, POINT{0, 0}});
            posted = true;
        }
    }
    if (posted)
        NotePosted();
}

// Waits in real time until input comes, at most until the deadline.
bool AwaitInput(DWORD self, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(WaitMutex());
    const unsigned posted = gPosted;
    return WaitUntil(lock, deadline,
                     [self, posted] { return gPosted != posted || SentMessageWaits(self); });
}

// A message loop's wait for any input, timers included. A bounded wait is a
// pause (see NotePause), cut short by the next timer that comes due; input
// that comes during the pause ends it with input. An unbounded wait without a
// timer gives the idle hook its turn where there is one, and otherwise waits in
// real time for input from another thread, stopping the test after ten
// seconds without.
DWORD WaitForInput(DWORD milliseconds)
{
    const DWORD self = GetCurrentThreadId();
    if (InputWaits(self))
        return WAIT_OBJECT_0;
    DWORD pause = milliseconds;
    void (*idle)() = nullptr;
    {
        const LockedState state;
        for (const auto& entry : state->timers) {
            if (pause == INFINITE || entry.second.remaining <= pause)
                pause = entry.second.remaining;
        }
        idle = state->onIdleMessageLoop;
    }
    if (pause == INFINITE) {
        // The hook stands for what comes while the thread waits; what it sends
        // the thread's windows has been run by the time it returns.
        if (idle != nullptr) {
            idle();
            return WAIT_OBJECT_0;
        }
        if (AwaitInput(self, std::chrono::steady_clock::now() + std::chrono::seconds(10)))
            return WAIT_OBJECT_0;
        Unsupported("MsgWaitForMultipleObjects without end: no input came");
    }
    // What the pause's hook sends the thread's windows stands for messages
    // that other threads send during the wait, which wake it.
    const unsigned delivered = DeliveredHere();
    if (NotePause(pause))
        (void)AwaitInput(self, DeadlineAfter(pause));
    RunTimers(pause);
    return InputWaits(self) || DeliveredHere() != delivered ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace

// Two forms: the wait of a change for one handle that lets sent messages in,
// and the wait of a message loop for any input, without a handle.
DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                       DWORD milliseconds, DWORD wakeMask)
{
    if (count == 0 && wakeMask == QS_ALLINPUT) {
        if (Enter("MsgWaitForMultipleObjects"))
            return WAIT_FAILED;
        return WaitForInput(milliseconds);
    }
    if (count != 1 || waitAll != FALSE || wakeMask != QS_SENDMESSAGE)
        Unsupported("MsgWaitForMultipleObjects other than for one handle and sent messages");
    Waitable* object = static_cast<Waitable*>(handles[0]);
    if (object == nullptr)
        return WAIT_FAILED;
    const DWORD self = GetCurrentThreadId();
    std::unique_lock<std::mutex> lock(WaitMutex());
    auto ready = [object, self] { return object->signalled || SentMessageWaits(self); };
    ++gHandleWaiters;
    const bool woken = WaitUntil(lock, DeadlineAfter(milliseconds), ready);
    --gHandleWaiters;
    if (!woken) {
        ++gWaitsEndedByBound;
        return WAIT_TIMEOUT;
    }
    if (TakeSignal(*object))
        return WAIT_OBJECT_0;
    return WAIT_OBJECT_0 + count;
}

// Two forms, both for every window of the thread: the one that only lets sent
// messages in, a sent message never handed out, so that it always answers that
// no message was found; and the one that lets them in and then takes the first
// posted message, as a message loop does.
BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    const bool take = removeMessage == PM_REMOVE;
    if (hwnd != nullptr || filterMin != 0 || filterMax != 0 ||
        (!take && removeMessage != (PM_NOREMOVE | PM_QS_SENDMESSAGE)))
        Unsupported("PeekMessageW other than for sent messages only or with PM_REMOVE");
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
            break;
        (void)SendMessageW(next->hwnd, next->message, next->wParam, next->lParam);
        std::lock_guard<std::mutex> lock(WaitMutex());
        next->done = true;
        WaitChanged().notify_all();
    }
    if (!take)
        return FALSE;
    const LockedState state;
    if (state->queue.empty())
        return FALSE;
    *msg = state->queue.front();
    state->queue.erase(state->queue.begin());
    return TRUE;
}

// Timers without a procedure only: each posts WM_TIMER to its window.
UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC timerProc)
{
    if (Enter("SetTimer"))
        return 0;
    if (hwnd == nullptr || timerProc != nullptr || id == 0)
        Unsupported("SetTimer without a window, with a procedure or without an id");
    const LockedState state;
    state->timers[{reinterpret_cast<ULONG_PTR>(hwnd), id}] = Timer{elapse, elapse};
    return id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id)
{
    if (Enter("KillTimer"))
        return FALSE;
    const LockedState state;
    return state->timers.erase({reinterpret_cast<ULONG_PTR>(hwnd), id}) != 0 ? TRUE : FALSE;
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

namespace {

DWORD RealMillisecondsSinceStart()
{
    static const auto start = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Real time, and the length of each pause that took none.
DWORD TicksSinceStart()
{
    const DWORD real =
        gRealClockStopped ? gRealClockStoppedAt.load() : RealMillisecondsSinceStart();
    return real + PausedTime();
}

}  // namespace

// Not logged, as GetCurrentThreadId. Wraps to 0 after 2^32 milliseconds, as on
// Windows.
DWORD WINAPI GetTickCount()
{
    return TicksSinceStart() + gTickOffset.load();
}

void sim::detail::ResetTickCount()
{
    gTickOffset = 0;
    gRealClockStopped = false;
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

int HandleWaiters()
{
    return gHandleWaiters.load();
}

int WaitsEndedByBound()
{
    return gWaitsEndedByBound.load();
}

void SetTickCount(DWORD now)
{
    gTickOffset = now - TicksSinceStart();
}

void StopRealClock()
{
    gRealClockStoppedAt = RealMillisecondsSinceStart();
    gRealClockStopped = true;
}

int RunningTimers()
{
    const LockedState state;
    return static_cast<int>(state->timers.size());
}

void ShareMemoryElsewhere(LPCWSTR name, const std::vector<BYTE>& bytes, bool refused)
{
    const LockedState state;
    std::shared_ptr<SharedMemory> memory;
    if (!refused) {
        memory = std::make_shared<SharedMemory>();
        memory->bytes = bytes;
    }
    state->foreignMappings[ToU16(name)] = memory;
}

bool SharedMemoryOf(LPCWSTR name, std::vector<BYTE>* bytes)
{
    std::lock_guard<std::mutex> lock(WaitMutex());
    auto own = gOwnMappings.find(ToU16(name));
    const std::shared_ptr<SharedMemory> memory =
        own == gOwnMappings.end() ? nullptr : own->second.lock();
    if (memory == nullptr)
        return false;
    *bytes = memory->bytes;
    return true;
}

void HoldMutexElsewhere(LPCWSTR name, bool refused)
{
    const LockedState state;
    state->foreignMutexes[ToU16(name)] = refused ? ERROR_ACCESS_DENIED : ERROR_ALREADY_EXISTS;
}

int OwnMutexHandles()
{
    std::lock_guard<std::mutex> lock(WaitMutex());
    int handles = 0;
    for (const auto& entry : gOwnMutexes)
        handles += entry.second;
    return handles;
}

bool Broadcast(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::vector<HWND> receivers;
    for (HWND hwnd : TopLevelWindows()) {
        const LockedState state;
        const Window* window = FindWindowEntry(hwnd);
        if (window != nullptr && (window->wndProc != nullptr || window->dialogProc != nullptr))
            receivers.push_back(hwnd);
    }
    bool answered = true;
    for (HWND hwnd : receivers) {
        if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
            (void)SendMessageW(hwnd, message, wParam, lParam);
        else if (!SendFromOtherThread(hwnd, message, wParam, lParam))
            answered = false;
    }
    return answered;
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
