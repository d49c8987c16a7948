#include "window_change.h"

#include "system_version.h"

namespace {

// Threads whose answer a pass remembers; beyond them a thread is asked again.
constexpr int kPassThreads = 64;

// A helper only sends a style change and sets an alpha. From Windows XP on the
// size is taken as the reservation of its stack; Windows 2000 takes a size as
// the committed part only, so there it gets the program's default.
constexpr SIZE_T kHelperStackBytes = 64 * 1024;

struct QueuedChange {
    HWND hwnd;
    OpacityPercent wanted;  // the latest percent asked for the window
};

struct ChangeSlot {
    HANDLE thread;    // null: no helper in the slot
    HANDLE request;   // auto-reset: work, or the end, for the helper to look at
    HANDLE progress;  // auto-reset: the awaited change is over, or the queue has room
    DWORD owner;      // the thread whose windows the helper changes while `working`
    bool working;     // a change of `owner`'s windows runs or waits in the queue
    bool awaited;     // a caller waits for the first change
    bool checked;     // the first change's thread has answered its check
    bool finished;    // the awaited change is over; `answered` and `made` tell how
    bool answered;
    bool made;        // its write was taken
    bool joined;      // FinishWindowChanges waits for the thread and closes its handle
    int roomWaiters;  // callers that wait for room in the queue
    bool stalled;     // a caller gave up waiting for room; until the next finished change
    DWORD lastFinished;     // tick count at the helper's last finished change
    HWND hwnd;              // the first change, null once it is over
    OpacityPercent wanted;  // its latest percent
    int queued;
    QueuedChange queue[kQueuedWindows];
};

struct PassAnswer {
    DWORD thread;
    bool answered;
};

// On the heap: under -fdata-sections a zero-filled global is written into the
// program file.
struct ChangeTable {
    int lateChanges;  // made after their caller was turned away, not yet answered
    bool releasing;   // helpers end once they have nothing left to do
    HANDLE slotFreed;   // auto-reset: a slot has become free while every one was taken
    int slotWaiters;    // callers that wait for a free slot
    bool stalled;       // a caller gave up waiting for one; until the next finished change
    DWORD lastFinished; // tick count at any helper's last finished change
    ChangeSlot slots[kChangeThreads];
    int passAnswerCount;
    PassAnswer passAnswers[kPassThreads];
};

// Guarded by gLock, which is never held while a window is sent anything.
CRITICAL_SECTION gLock;
ChangeTable* gTable = nullptr;
bool gClosed = false;
bool gLockSetUp = false;

class Locked {
public:
    Locked() { EnterCriticalSection(&gLock); }
    ~Locked() { LeaveCriticalSection(&gLock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// A style change on a window of another thread is sent to that thread; first
// the thread must show within the bound that it answers at all. A thread that
// has not looked at its messages for a while counts as hung and is given up at
// once.
bool WindowAnswers(HWND hwnd)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kChangeBoundMilliseconds,
                               &result) != 0;
}

// Under gLock.
const PassAnswer* FindPassAnswer(DWORD thread)
{
    for (int i = 0; i < gTable->passAnswerCount; ++i) {
        if (gTable->passAnswers[i].thread == thread)
            return &gTable->passAnswers[i];
    }
    return nullptr;
}

// Under gLock.
void RememberPassAnswer(DWORD thread, bool answered)
{
    if (gTable->passAnswerCount < kPassThreads && FindPassAnswer(thread) == nullptr)
        gTable->passAnswers[gTable->passAnswerCount++] = PassAnswer{thread, answered};
}

// Under gLock. The slot whose helper changes the thread's windows now.
ChangeSlot* SlotOfThread(DWORD owner)
{
    if (gTable == nullptr)
        return nullptr;
    for (ChangeSlot& slot : gTable->slots) {
        if (slot.working && slot.owner == owner)
            return &slot;
    }
    return nullptr;
}

// Under gLock.
bool AnyChangeRuns()
{
    if (gTable == nullptr)
        return false;
    for (const ChangeSlot& slot : gTable->slots) {
        if (slot.working)
            return true;
    }
    return false;
}

// Under gLock. Replaces the value of the window's change where the slot has
// one running or queued, so that the window ends with the latest value.
bool AskAgain(ChangeSlot& slot, HWND hwnd, OpacityPercent percent)
{
    if (slot.hwnd == hwnd) {
        slot.wanted = percent;
        return true;
    }
    for (int i = 0; i < slot.queued; ++i) {
        if (slot.queue[i].hwnd == hwnd) {
            slot.queue[i].wanted = percent;
            return true;
        }
    }
    return false;
}

// Under gLock. A slot that no caller or change holds.
bool SlotFree(const ChangeSlot& slot)
{
    return !slot.working && !slot.awaited && slot.roomWaiters == 0;
}

// Under gLock.
bool HelperMayEnd(const ChangeSlot& slot)
{
    return SlotFree(slot) && (gTable->releasing || gClosed);
}

// Under gLock, on the helper's own thread: its events closed, and its own
// handle too unless FinishWindowChanges waits on it; the slot free for a new
// helper. Nothing is left to wait on them; a failed close changes nothing here.
void EndHelper(ChangeSlot& slot)
{
    (void)CloseHandle(slot.request);
    (void)CloseHandle(slot.progress);
    if (!slot.joined)
        (void)CloseHandle(slot.thread);  // the thread runs on without it to its end
    slot.thread = nullptr;
    slot.request = nullptr;
    slot.progress = nullptr;
    slot.joined = false;
}

// Under gLock: every helper looks at its slot, to make what was handed to it
// or to end. Its own event, made with the slot: a failure cannot happen.
void WakeHelpers()
{
    for (ChangeSlot& slot : gTable->slots) {
        if (slot.thread != nullptr)
            (void)SetEvent(slot.request);
    }
}

// Under gLock. A change of the helper is over: callers that found it or the
// table stalled wait for room again.
void NoteFinished(ChangeSlot& slot)
{
    slot.lastFinished = GetTickCount();
    gTable->lastFinished = slot.lastFinished;
    slot.stalled = false;
    gTable->stalled = false;
}

// Under gLock. The slot's thread has no change left: the slot may serve another.
void FreeSlot(ChangeSlot& slot)
{
    slot.working = false;
    if (gTable->slotWaiters > 0)
        (void)SetEvent(gTable->slotFreed);  // an own event, made with the table
}

// The slot's first change, written again while a later value was asked for the
// window meanwhile, so that it ends with the latest one, also after its caller
// gave up. A thread that did not answer is sent nothing, and the windows queued
// behind it are given up with it. True when windows wait in the queue; else
// the slot is free again, and may already serve another thread.
bool MakeFirstChange(ChangeSlot& slot, HWND hwnd, OpacityPercent percent)
{
    const bool answered = WindowAnswers(hwnd);
    if (answered) {
        Locked lock;
        slot.checked = true;
    }
    bool made = answered && WriteOpacity(hwnd, percent);
    for (;;) {
        {
            Locked lock;
            if (!answered || slot.wanted == percent) {
                NoteFinished(slot);
                if (slot.awaited) {
                    slot.finished = true;
                    slot.answered = answered;
                    slot.made = made;
                    (void)SetEvent(slot.progress);  // its caller also looks at `finished`
                } else if (made) {
                    ++gTable->lateChanges;
                }
                if (!answered)
                    slot.queued = 0;
                slot.hwnd = nullptr;
                // Free with its result, so that the caller's next request finds
                // no change of the thread running.
                if (slot.queued != 0)
                    return true;
                FreeSlot(slot);
                return false;
            }
            percent = slot.wanted;
        }
        made = WriteOpacity(hwnd, percent);
    }
}

// The windows queued behind the thread's change, taken in one hand-off each
// time and written in their order, each counted when it is made. Once the
// queue is empty the slot is free again.
void MakeQueuedChanges(ChangeSlot& slot)
{
    QueuedChange batch[kQueuedWindows];
    for (;;) {
        int count = 0;
        {
            Locked lock;
            count = slot.queued;
            if (count == 0) {
                FreeSlot(slot);
                return;
            }
            for (int i = 0; i < count; ++i)
                batch[i] = slot.queue[i];
            slot.queued = 0;
            if (slot.roomWaiters > 0)
                (void)SetEvent(slot.progress);
        }
        for (int i = 0; i < count; ++i) {
            const bool made = WriteOpacity(batch[i].hwnd, batch[i].wanted);
            Locked lock;
            NoteFinished(slot);
            if (made)
                ++gTable->lateChanges;
        }
    }
}

DWORD WINAPI ChangeHelper(LPVOID parameter)
{
    ChangeSlot& slot = gTable->slots[reinterpret_cast<ULONG_PTR>(parameter)];
    for (;;) {
        // An INFINITE wait on an own event fails only with a broken handle.
        if (WaitForSingleObject(slot.request, INFINITE) != WAIT_OBJECT_0)
            return 1;
        HWND hwnd = nullptr;
        OpacityPercent percent = 0;
        {
            Locked lock;
            if (!slot.working) {
                if (HelperMayEnd(slot)) {
                    EndHelper(slot);
                    return 0;
                }
                continue;  // woken for work that is done already
            }
            hwnd = slot.hwnd;
            percent = slot.wanted;
        }
        if (hwnd == nullptr || MakeFirstChange(slot, hwnd, percent))
            MakeQueuedChanges(slot);
        Locked lock;
        if (HelperMayEnd(slot)) {
            EndHelper(slot);
            return 0;
        }
    }
}

// Under gLock.
bool StartHelper(ChangeSlot& slot)
{
    slot.request = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    slot.progress = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (slot.request != nullptr && slot.progress != nullptr) {
        const bool reserve = gSystemVersion.minor != 0;
        const ULONG_PTR index = static_cast<ULONG_PTR>(&slot - gTable->slots);
        slot.thread = CreateThread(nullptr, reserve ? kHelperStackBytes : 0, ChangeHelper,
                                   reinterpret_cast<LPVOID>(index),
                                   reserve ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
        if (slot.thread != nullptr)
            return true;
    }
    // Events that were made and are not used; a null one is skipped.
    if (slot.request != nullptr)
        (void)CloseHandle(slot.request);
    if (slot.progress != nullptr)
        (void)CloseHandle(slot.progress);
    slot.request = nullptr;
    slot.progress = nullptr;
    return false;
}

// Under gLock.
bool MakeTable()
{
    if (gTable != nullptr)
        return true;
    gTable = static_cast<ChangeTable*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ChangeTable)));
    if (gTable == nullptr)
        return false;
    gTable->slotFreed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (gTable->slotFreed != nullptr)
        return true;
    (void)HeapFree(GetProcessHeap(), 0, gTable);  // a block of this heap: cannot fail
    gTable = nullptr;
    return false;
}

// Under gLock. A helper that has nothing to do, or a new one in a free slot;
// null when the table or a helper cannot be made, and when every slot is
// taken (`full`).
ChangeSlot* TakeSlot(bool* full)
{
    *full = false;
    if (!MakeTable())
        return nullptr;
    ChangeSlot* empty = nullptr;
    for (ChangeSlot& slot : gTable->slots) {
        if (slot.thread != nullptr && SlotFree(slot))
            return &slot;
        if (slot.thread == nullptr && empty == nullptr)
            empty = &slot;
    }
    *full = empty == nullptr;
    if (empty == nullptr || !StartHelper(*empty))
        return nullptr;
    return empty;
}

// The own thread's windows need no message, and a handle without a window has
// no thread: both are written at once, on the calling thread.
bool WrittenHere(DWORD owner)
{
    return owner == 0 || owner == GetCurrentThreadId();
}

enum class Step : BYTE {
    Right,       // the window has the percent
    TurnedAway,  // false at once
    WriteHere,   // written on the calling thread
    HandedOver,  // queued for the slot's helper: false, and counted when made
    AwaitFirst,  // the slot's first change, waited for within the bound
    AwaitRoom,   // the slot's queue is full
    AwaitSlot,   // every slot is taken
};

// Under gLock. Queues the window behind the slot's change, unless the queue is
// full: then the caller waits for room, or, once a caller has found the helper
// stalled, is turned away at once until the helper finishes a change. A helper
// that works takes its queue after its running change without a wake.
Step Enqueue(ChangeSlot& slot, HWND hwnd, OpacityPercent percent)
{
    if (slot.queued == kQueuedWindows) {
        if (slot.stalled)
            return Step::TurnedAway;
        ++slot.roomWaiters;
        return Step::AwaitRoom;
    }
    slot.queue[slot.queued++] = QueuedChange{hwnd, percent};
    return Step::HandedOver;
}

// Under gLock. What becomes of the request; `slot` is set for the last three steps.
Step Decide(HWND hwnd, OpacityPercent percent, bool inPass, ChangeSlot** slot)
{
    if (gClosed)
        return Step::TurnedAway;
    // Asking for the window's thread costs a round trip to the system under
    // Wine: while no change runs, a window that is right already goes without.
    const bool running = AnyChangeRuns();
    DWORD owner = 0;
    if (running) {
        owner = GetWindowThreadProcessId(hwnd, nullptr);
        *slot = WrittenHere(owner) ? nullptr : SlotOfThread(owner);
        if (*slot != nullptr) {
            if (AskAgain(**slot, hwnd, percent))
                return Step::TurnedAway;
            if (HasOpacity(hwnd, percent))
                return Step::Right;
            return Enqueue(**slot, hwnd, percent);
        }
    }
    if (HasOpacity(hwnd, percent))
        return Step::Right;
    if (!running)
        owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (WrittenHere(owner))
        return Step::WriteHere;
    const PassAnswer* known = inPass && gTable != nullptr ? FindPassAnswer(owner) : nullptr;
    if (known != nullptr && !known->answered)
        return Step::TurnedAway;
    bool full = false;
    *slot = TakeSlot(&full);
    if (*slot == nullptr) {
        if (!full || gTable->stalled)
            return Step::TurnedAway;
        ++gTable->slotWaiters;
        return Step::AwaitSlot;
    }
    gTable->releasing = false;
    ChangeSlot& taken = **slot;
    taken.working = true;
    taken.owner = owner;
    taken.queued = 0;
    taken.stalled = false;
    taken.hwnd = nullptr;
    // Its own event, made with the slot: the helper waits for it.
    (void)SetEvent(taken.request);
    if (known != nullptr)  // answered in this pass: no check, no wait
        return Enqueue(taken, hwnd, percent);
    taken.hwnd = hwnd;
    taken.wanted = percent;
    taken.awaited = true;
    taken.checked = false;
    taken.finished = false;
    return Step::AwaitFirst;
}

// What is left of a wait that began at `start` beside helpers whose last
// change finished at `lastFinished`: the bound counts from the later of the
// two, so that a helper that makes progress is waited for; 0 once it is over.
DWORD StallBoundLeft(DWORD start, DWORD lastFinished)
{
    const DWORD from = static_cast<LONG>(lastFinished - start) > 0 ? lastFinished : start;
    const DWORD elapsed = GetTickCount() - from;
    return elapsed >= kChangeBoundMilliseconds ? 0 : kChangeBoundMilliseconds - elapsed;
}

// Waits at most `milliseconds` for the event, letting in what other threads
// send meanwhile (the shell's broadcast to the dialog among them) but no
// posted message. Answers as MsgWaitForMultipleObjects does.
DWORD WaitLettingSentIn(HANDLE event, DWORD milliseconds)
{
    const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, milliseconds, QS_SENDMESSAGE);
    if (woken == WAIT_OBJECT_0 + 1) {
        MSG message;
        // Runs the sent messages; a posted one stays for the message loop.
        (void)PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return woken;
}

// Under gLock. What the caller of `step` waits for has come.
bool Reached(const ChangeSlot& slot, Step step)
{
    if (step == Step::AwaitFirst)
        return slot.finished;
    return slot.queued < kQueuedWindows || !slot.working;
}

// Under gLock.
bool AnySlotFree()
{
    for (const ChangeSlot& slot : gTable->slots) {
        if (slot.thread == nullptr || SlotFree(slot))
            return true;
    }
    return false;
}

// Waits for a free slot until every helper has stalled: no change finished
// for the bound since the later of `start` and the last finished one. True
// when one is free; the caller asks again then.
bool AwaitFreeSlot(DWORD start)
{
    for (;;) {
        DWORD left = 0;
        HANDLE freed = nullptr;
        {
            Locked lock;
            left = StallBoundLeft(start, gTable->lastFinished);
            const bool reached = AnySlotFree();
            if (reached || left == 0) {
                --gTable->slotWaiters;
                gTable->stalled = !reached;
                return reached;
            }
            freed = gTable->slotFreed;
        }
        if (WaitLettingSentIn(freed, left) == WAIT_FAILED)
            start = GetTickCount() - kChangeBoundMilliseconds;  // given up at the next look
    }
}

enum class Awaited : BYTE {
    Reached,   // the first change was made, or the queue has room
    Refused,   // the first change's thread did not answer its check, or not yet
    NotMade,   // the first change's thread answered, and its write failed
    GaveUp,    // the helper stalled: a change runs on, pending
};

// Waits for the first change of the slot or for room in its queue until the
// helper has stalled: no change finished for the bound since the later of
// `start` and its last finished one. The caller is no longer registered as
// waiting afterwards, and its helper is woken to look whether it may end.
Awaited AwaitHelper(ChangeSlot& slot, Step step, DWORD start)
{
    for (;;) {
        DWORD left = 0;
        {
            Locked lock;
            left = StallBoundLeft(start, slot.lastFinished);
            const bool reached = Reached(slot, step);
            if (reached || left == 0) {
                Awaited result = reached ? Awaited::Reached : Awaited::GaveUp;
                if (step == Step::AwaitFirst) {
                    slot.awaited = false;  // pending when not reached: counted when made
                    if (reached ? !slot.answered : !slot.checked)
                        result = Awaited::Refused;
                    else if (reached && !slot.made)
                        result = Awaited::NotMade;
                } else {
                    --slot.roomWaiters;
                    slot.stalled = !reached;
                }
                (void)SetEvent(slot.request);  // an own event of a helper that still runs
                return result;
            }
        }
        if (WaitLettingSentIn(slot.progress, left) == WAIT_FAILED)
            start = GetTickCount() - kChangeBoundMilliseconds;  // given up at the next look
    }
}

// Waits without a bound for the helper's thread to end, letting in what other
// threads send meanwhile.
void AwaitHelperEnd(HANDLE thread)
{
    // Its end, or a broken handle that no wait can serve, ends the wait.
    while (WaitLettingSentIn(thread, INFINITE) == WAIT_OBJECT_0 + 1) {
    }
}

// Under gLock, with the table's late changes taken. A program that has no
// helper left holds no table, also while it waits for the next change; the
// next change makes one again.
void FreeTableWithoutHelpers()
{
    if (gTable->slotWaiters > 0)
        return;
    for (const ChangeSlot& slot : gTable->slots) {
        if (slot.thread != nullptr)
            return;
    }
    (void)CloseHandle(gTable->slotFreed);  // nothing waits on it any more
    (void)HeapFree(GetProcessHeap(), 0, gTable);  // a block of this heap: cannot fail
    gTable = nullptr;
}

}  // namespace

void StartWindowChanges()
{
    // Set up once per process, by its first start: the host's stand-in plays
    // many starts of a program in one process.
    if (!gLockSetUp) {
        InitializeCriticalSection(&gLock);
        gLockSetUp = true;
    }
    LookUpLayeredEntries();
    Locked lock;
    gClosed = false;
}

bool ChangeWindowOpacity(HWND hwnd, OpacityPercent percent, bool inPass)
{
    const DWORD start = GetTickCount();
    for (;;) {
        ChangeSlot* slot = nullptr;
        Step step = Step::TurnedAway;
        DWORD owner = 0;
        {
            Locked lock;
            step = Decide(hwnd, percent, inPass, &slot);
            if (slot != nullptr)
                owner = slot->owner;
        }
        switch (step) {
        case Step::Right:
            return true;
        case Step::WriteHere:
            // A window of the own thread: nothing is sent, nothing can hold it.
            return WriteOpacity(hwnd, percent) || !IsWindow(hwnd);
        case Step::TurnedAway:
        case Step::HandedOver:
            return false;
        case Step::AwaitRoom:
            if (AwaitHelper(*slot, step, start) != Awaited::Reached)
                return false;  // the helper has stalled: the window is skipped
            break;             // asked again now that there is room
        case Step::AwaitSlot:
            if (!AwaitFreeSlot(start))
                return false;  // every helper is held: the window is skipped
            break;
        case Step::AwaitFirst: {
            // A thread whose change is only slow has answered: the pass hands
            // its further windows over.
            const Awaited awaited = AwaitHelper(*slot, step, start);
            if (inPass) {
                Locked lock;
                if (gTable != nullptr)
                    RememberPassAnswer(owner, awaited != Awaited::Refused);
            }
            // A window that has gone meanwhile needs nothing.
            return awaited == Awaited::Reached ||
                   (awaited == Awaited::NotMade && !IsWindow(hwnd));
        }
        }
    }
}

bool ChangesRunForThreadOf(HWND hwnd)
{
    Locked lock;
    // A gone window has no thread: its change, if any, does nothing.
    const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    return owner != 0 && SlotOfThread(owner) != nullptr;
}

void BeginChangePass()
{
    Locked lock;
    if (gTable != nullptr)
        gTable->passAnswerCount = 0;
}

int SettleWindowChanges()
{
    HANDLE idle[kChangeThreads];
    int idleCount = 0;
    {
        Locked lock;
        if (gTable == nullptr)
            return 0;
        gTable->releasing = true;
        for (ChangeSlot& slot : gTable->slots) {
            if (slot.thread != nullptr && SlotFree(slot)) {
                slot.joined = true;
                idle[idleCount++] = slot.thread;
            }
        }
        WakeHelpers();
    }
    for (int i = 0; i < idleCount; ++i) {
        // A helper without work ends at once; the bound is for a slow system only.
        (void)WaitForSingleObject(idle[i], kChangeBoundMilliseconds);
        (void)CloseHandle(idle[i]);
    }
    // Taken together with the table's end: a helper that made its last change
    // while the idle ones ended has counted it by now.
    Locked lock;
    const int late = gTable->lateChanges;
    gTable->lateChanges = 0;
    FreeTableWithoutHelpers();
    return late;
}

int FinishWindowChanges()
{
    {
        Locked lock;
        gClosed = true;
        if (gTable == nullptr)
            return 0;
        WakeHelpers();
    }
    for (;;) {
        HANDLE helper = nullptr;
        {
            Locked lock;
            for (ChangeSlot& slot : gTable->slots) {
                if (slot.thread != nullptr && !slot.joined) {
                    slot.joined = true;
                    helper = slot.thread;
                    break;
                }
            }
        }
        if (helper == nullptr)
            break;
        AwaitHelperEnd(helper);
        (void)CloseHandle(helper);  // waited for: nothing runs on it any more
    }
    Locked lock;
    const int late = gTable->lateChanges;
    // Every helper has ended; a caller still running finds the changes closed.
    FreeTableWithoutHelpers();
    return late;
}
