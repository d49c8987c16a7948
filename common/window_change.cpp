#include "window_change.h"

#include "system_version.h"

namespace {

// A helper only sends a style change and sets an alpha. From Windows XP on the
// size is taken as the reservation of its stack; Windows 2000 takes a size as
// the committed part only, so there it gets the program's default.
constexpr SIZE_T kHelperStackBytes = 64 * 1024;

// Entries of a new queue or answer list; each doubles when it is full.
constexpr int kFirstRoom = 16;

// A pass beside this many helpers that change quickly waits, for a window of a
// further thread, up to kQuickChangeMilliseconds for one of them to have
// nothing left to do before it starts another: each helper costs a thread of
// its own, and more of them only compete for the same system. A helper changes
// quickly while its slot was taken or its last change ended less than that
// long ago, so that slow ones hold the pass no longer.
constexpr int kPassWriters = 4;
constexpr DWORD kQuickChangeMilliseconds = 50;

struct QueuedChange {
    HWND hwnd;
    OpacityPercent wanted;  // the latest percent asked for the window
};

// What a slot's helper does.
enum class Helper : BYTE {
    None,      // no helper, no handles
    Ended,     // the helper has ended or is about to: its handles wait to be closed
    Idle,      // the helper waits for work
    Checking,  // the thread of the queue's head is asked whether it answers
    Writing,   // the thread answered: the queue is written in its order
};

// The caller of a slot's first change, which it waits for.
enum class FirstCaller : BYTE {
    None,     // nobody waits: the queue's head counts as a late change when made
    Awaited,  // the caller waits for the head's change
    Made,     // over and made; the caller has yet to read it
    NotMade,  // over, the thread having answered and its write not taken; likewise
    Refused,  // over, the thread not having answered; likewise
};

struct ChangeSlot {
    HANDLE thread;
    HANDLE request;  // auto-reset: work, or the end, for the helper to look at
    HANDLE over;     // auto-reset: the awaited first change is over
    DWORD owner;     // the thread whose windows the queue holds, while Checking or Writing
    Helper state;
    FirstCaller caller;
    DWORD progress;  // tick count at the slot's taking or its last finished change
    // The windows asked for, from `head` to `end`; the head is the running
    // change until it ends.
    QueuedChange* queue;
    int head;
    int end;
    int room;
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
    HANDLE slotFreed; // auto-reset: a slot has become free while a caller waits for one
    int slotWaiters;
    bool stalled;     // a caller gave up waiting for a slot; until the next finished change
    DWORD progress;   // tick count at the table's making or any slot's last finished change
    ChangeSlot slots[kChangeThreads];
    // The answers of the threads asked in the current pass.
    PassAnswer* answers;
    int answerCount;
    int answerRoom;
};

// Never held while a window is sent anything.
CRITICAL_SECTION gLock;
bool gLockMade = false;
ChangeTable* gTable = nullptr;
bool gClosed = false;

// A hold of gLock: the functions that need it take one as their first parameter.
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

// Doubles the room of a list on the heap, keeping its first `count` items;
// false, the list untouched, when the heap has no block for it.
template <typename Item>
bool Grow(Item*& items, int& room, int count)
{
    const int wanted = room == 0 ? kFirstRoom : 2 * room;
    Item* grown = static_cast<Item*>(
        HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(wanted) * sizeof(Item)));
    if (grown == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
        grown[i] = items[i];
    if (items != nullptr)
        (void)HeapFree(GetProcessHeap(), 0, items);  // a block of this heap: cannot fail
    items = grown;
    room = wanted;
    return true;
}

const PassAnswer* FindPassAnswer(const Locked&, DWORD thread)
{
    for (int i = 0; i < gTable->answerCount; ++i) {
        if (gTable->answers[i].thread == thread)
            return &gTable->answers[i];
    }
    return nullptr;
}

// A list that cannot grow leaves the thread to be asked again.
void RememberPassAnswer(const Locked& lock, DWORD thread, bool answered)
{
    if (FindPassAnswer(lock, thread) != nullptr)
        return;
    if (gTable->answerCount == gTable->answerRoom &&
        !Grow(gTable->answers, gTable->answerRoom, gTable->answerCount))
        return;
    gTable->answers[gTable->answerCount++] = PassAnswer{thread, answered};
}

// The pass is over: its list is freed, a block of this heap (cannot fail).
void ForgetPassAnswers(const Locked&)
{
    if (gTable->answers != nullptr)
        (void)HeapFree(GetProcessHeap(), 0, gTable->answers);
    gTable->answers = nullptr;
    gTable->answerCount = 0;
    gTable->answerRoom = 0;
}

bool Running(const ChangeSlot& slot)
{
    return slot.state == Helper::Checking || slot.state == Helper::Writing;
}

// A helper that waits for work and whose last caller has read its outcome.
bool SlotFree(const ChangeSlot& slot)
{
    return slot.state == Helper::Idle && slot.caller == FirstCaller::None;
}

bool HelperMayEnd(const Locked&, const ChangeSlot& slot)
{
    return SlotFree(slot) && (gTable->releasing || gClosed);
}

// The slot whose helper changes the thread's windows now.
ChangeSlot* SlotOfThread(const Locked&, DWORD owner)
{
    if (gTable == nullptr)
        return nullptr;
    for (ChangeSlot& slot : gTable->slots) {
        if (Running(slot) && slot.owner == owner)
            return &slot;
    }
    return nullptr;
}

bool AnyChangeRuns(const Locked&)
{
    if (gTable == nullptr)
        return false;
    for (const ChangeSlot& slot : gTable->slots) {
        if (Running(slot))
            return true;
    }
    return false;
}

// Every helper looks at its slot, to make what was handed to it or to end.
// Its own event, made with the slot: a failure cannot happen.
void WakeHelpers(const Locked&)
{
    for (ChangeSlot& slot : gTable->slots) {
        if (slot.state != Helper::None && slot.state != Helper::Ended)
            (void)SetEvent(slot.request);
    }
}

// The slot has become free: a caller that waits for one takes it.
void NoteSlotFree(const Locked&)
{
    if (gTable->slotWaiters > 0)
        (void)SetEvent(gTable->slotFreed);  // an own event, made with the table
}

// The handles of a helper that has ended; nothing waits on them any more, and
// a failed close changes nothing here.
void CloseHelper(const Locked&, ChangeSlot& slot)
{
    (void)CloseHandle(slot.thread);  // the thread may still run its last steps without it
    (void)CloseHandle(slot.request);
    (void)CloseHandle(slot.over);
    slot.thread = nullptr;
    slot.request = nullptr;
    slot.over = nullptr;
    slot.state = Helper::None;
}

void CloseEndedHelpers(const Locked& lock)
{
    for (ChangeSlot& slot : gTable->slots) {
        if (slot.state == Helper::Ended)
            CloseHelper(lock, slot);
    }
}

// Replaces the value of the window's change where the slot has it running or
// queued, so that the window ends with the latest value.
bool AskAgain(const Locked&, ChangeSlot& slot, HWND hwnd, OpacityPercent percent)
{
    for (int i = slot.head; i < slot.end; ++i) {
        if (slot.queue[i].hwnd == hwnd) {
            slot.queue[i].wanted = percent;
            return true;
        }
    }
    return false;
}

// False when the queue is full and cannot grow.
bool Enqueue(const Locked&, ChangeSlot& slot, HWND hwnd, OpacityPercent percent)
{
    if (slot.end == slot.room) {
        if (slot.head > 0) {
            for (int i = slot.head; i < slot.end; ++i)
                slot.queue[i - slot.head] = slot.queue[i];
            slot.end -= slot.head;
            slot.head = 0;
        } else if (!Grow(slot.queue, slot.room, slot.end)) {
            return false;
        }
    }
    slot.queue[slot.end++] = QueuedChange{hwnd, percent};
    return true;
}

// The end of the running change at the queue's head, in one hold of the lock:
// the slot has made progress, the table's stall is over, the outcome goes to
// the caller that waits for it or, made, counts as late; then the head leaves
// the queue, or with a thread that did not answer the whole queue, which is
// sent nothing; a slot whose queue is empty serves another thread.
void EndChange(const Locked& lock, ChangeSlot& slot, bool answered, bool made)
{
    slot.progress = GetTickCount();
    gTable->progress = slot.progress;
    gTable->stalled = false;
    if (slot.caller == FirstCaller::Awaited) {
        slot.caller = !answered ? FirstCaller::Refused
                      : made    ? FirstCaller::Made
                                : FirstCaller::NotMade;
        (void)SetEvent(slot.over);  // an own event, made with the slot
    } else if (made) {
        ++gTable->lateChanges;
    }
    slot.head = answered ? slot.head + 1 : slot.end;
    if (slot.head < slot.end)
        return;
    slot.head = 0;
    slot.end = 0;
    slot.state = Helper::Idle;
    if (SlotFree(slot))
        NoteSlotFree(lock);
}

// The slot's queue written in its order, after its head's thread answered
// where it is to be asked. A change is written again while a later value was
// asked for its window meanwhile, so that the window ends with the latest one.
void MakeQueue(ChangeSlot& slot)
{
    QueuedChange change = {nullptr, 0};
    bool check = false;
    {
        Locked lock;
        change = slot.queue[slot.head];
        check = slot.state == Helper::Checking;
    }
    if (check) {
        const bool answered = WindowAnswers(change.hwnd);
        Locked lock;
        if (!answered) {
            EndChange(lock, slot, false, false);
            return;
        }
        slot.state = Helper::Writing;
    }
    for (;;) {
        const bool made = WriteOpacity(change.hwnd, change.wanted);
        Locked lock;
        const QueuedChange& running = slot.queue[slot.head];
        if (running.wanted != change.wanted) {
            change.wanted = running.wanted;
            continue;
        }
        EndChange(lock, slot, true, made);
        if (slot.state != Helper::Writing)
            return;
        change = slot.queue[slot.head];
    }
}

// Looks at its slot before each wait, so that a wake taken for work also
// serves the end that was asked meanwhile.
DWORD WINAPI ChangeHelper(LPVOID parameter)
{
    ChangeSlot& slot = gTable->slots[reinterpret_cast<ULONG_PTR>(parameter)];
    for (;;) {
        bool work = false;
        {
            Locked lock;
            if (HelperMayEnd(lock, slot)) {
                slot.state = Helper::Ended;
                return 0;
            }
            work = Running(slot);
        }
        if (work) {
            MakeQueue(slot);
        } else if (WaitForSingleObject(slot.request, INFINITE) != WAIT_OBJECT_0) {
            // An INFINITE wait on an own event fails only with a broken handle.
            Locked lock;
            slot.state = Helper::Ended;
            return 1;
        }
    }
}

bool StartHelper(const Locked&, ChangeSlot& slot)
{
    slot.request = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    slot.over = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (slot.request != nullptr && slot.over != nullptr) {
        const bool reserve = gSystemVersion.minor != 0;
        const ULONG_PTR index = static_cast<ULONG_PTR>(&slot - gTable->slots);
        slot.thread = CreateThread(nullptr, reserve ? kHelperStackBytes : 0, ChangeHelper,
                                   reinterpret_cast<LPVOID>(index),
                                   reserve ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0, nullptr);
        if (slot.thread != nullptr) {
            slot.state = Helper::Idle;
            return true;
        }
    }
    // Events that were made and are not used; a null one is skipped.
    if (slot.request != nullptr)
        (void)CloseHandle(slot.request);
    if (slot.over != nullptr)
        (void)CloseHandle(slot.over);
    slot.request = nullptr;
    slot.over = nullptr;
    return false;
}

bool MakeTable(const Locked&)
{
    if (gTable != nullptr)
        return true;
    gTable = static_cast<ChangeTable*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ChangeTable)));
    if (gTable == nullptr)
        return false;
    gTable->progress = GetTickCount();
    gTable->slotFreed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (gTable->slotFreed != nullptr)
        return true;
    (void)HeapFree(GetProcessHeap(), 0, gTable);  // a block of this heap: cannot fail
    gTable = nullptr;
    return false;
}

// A program that has no helper left holds no table, also while it waits for
// the next change; the next change makes one again.
void FreeTableWithoutHelpers(const Locked& lock)
{
    if (gTable->slotWaiters > 0)
        return;
    for (const ChangeSlot& slot : gTable->slots) {
        if (slot.state != Helper::None)
            return;
    }
    // Blocks of this heap and an own event that nothing waits on any more.
    for (const ChangeSlot& slot : gTable->slots) {
        if (slot.queue != nullptr)
            (void)HeapFree(GetProcessHeap(), 0, slot.queue);
    }
    ForgetPassAnswers(lock);
    (void)CloseHandle(gTable->slotFreed);
    (void)HeapFree(GetProcessHeap(), 0, gTable);
    gTable = nullptr;
}

// True when kPassWriters helpers or more change quickly.
bool QuickWritersRun(const Locked&)
{
    const DWORD now = GetTickCount();
    int writers = 0;
    for (const ChangeSlot& slot : gTable->slots) {
        if (Running(slot) && now - slot.progress < kQuickChangeMilliseconds)
            ++writers;
    }
    return writers >= kPassWriters;
}

// A helper that has nothing to do, or a new one in a slot without one; null
// when none can be started, when every slot is taken (`full`), and, without
// `mayStart`, when every helper has work.
ChangeSlot* TakeSlot(const Locked& lock, bool* full, bool mayStart)
{
    *full = false;
    ChangeSlot* empty = nullptr;
    for (ChangeSlot& slot : gTable->slots) {
        if (SlotFree(slot))
            return &slot;
        if ((slot.state == Helper::None || slot.state == Helper::Ended) && empty == nullptr)
            empty = &slot;
    }
    *full = empty == nullptr;
    if (empty == nullptr || !mayStart)
        return nullptr;
    if (empty->state == Helper::Ended)
        CloseHelper(lock, *empty);
    return StartHelper(lock, *empty) ? empty : nullptr;
}

bool AnySlotFree(const Locked&)
{
    for (const ChangeSlot& slot : gTable->slots) {
        if (SlotFree(slot) || slot.state == Helper::None || slot.state == Helper::Ended)
            return true;
    }
    return false;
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
    HandedOver,  // queued for a helper: false, and counted when made
    AwaitFirst,  // the first change of a slot taken for the thread, waited for within the bound
    AwaitSlot,   // every slot is taken
    AwaitWriter, // a pass beside helpers that change quickly
};

// What becomes of the request; `slot` is set for AwaitFirst. With
// `awaitWriter` a pass may wait for a helper that changes quickly.
Step Decide(const Locked& lock, HWND hwnd, OpacityPercent percent, bool inPass,
            bool awaitWriter, ChangeSlot** slot)
{
    if (gClosed)
        return Step::TurnedAway;
    // A pass has read the window's attributes already. Asking for the window's
    // thread costs a round trip to the system under Wine: while no change
    // runs, a window that is right already goes without.
    const bool running = AnyChangeRuns(lock);
    DWORD owner = 0;
    if (running) {
        owner = GetWindowThreadProcessId(hwnd, nullptr);
        ChangeSlot* busy = WrittenHere(owner) ? nullptr : SlotOfThread(lock, owner);
        if (busy != nullptr) {
            if (AskAgain(lock, *busy, hwnd, percent))
                return Step::TurnedAway;
            if (!inPass && HasOpacity(hwnd, percent))
                return Step::Right;
            return Enqueue(lock, *busy, hwnd, percent) ? Step::HandedOver : Step::TurnedAway;
        }
    }
    if (!inPass && HasOpacity(hwnd, percent))
        return Step::Right;
    if (!running)
        owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (WrittenHere(owner))
        return Step::WriteHere;
    if (!MakeTable(lock))
        return Step::TurnedAway;
    const PassAnswer* known = inPass ? FindPassAnswer(lock, owner) : nullptr;
    if (known != nullptr && !known->answered)
        return Step::TurnedAway;
    const bool mayStart = !(inPass && awaitWriter && QuickWritersRun(lock));
    bool full = false;
    ChangeSlot* taken = TakeSlot(lock, &full, mayStart);
    if (taken == nullptr) {
        if (!full && !mayStart) {
            ++gTable->slotWaiters;
            return Step::AwaitWriter;
        }
        if (!full || gTable->stalled)
            return Step::TurnedAway;
        ++gTable->slotWaiters;
        return Step::AwaitSlot;
    }
    // A helper started for a queue that cannot hold the window waits idle.
    if (!Enqueue(lock, *taken, hwnd, percent))
        return Step::TurnedAway;
    gTable->releasing = false;
    taken->owner = owner;
    taken->progress = GetTickCount();
    (void)SetEvent(taken->request);  // its own event, made with the slot
    if (known != nullptr) {  // answered in this pass: no check, no wait
        taken->state = Helper::Writing;
        return Step::HandedOver;
    }
    taken->state = Helper::Checking;
    taken->caller = FirstCaller::Awaited;
    *slot = taken;
    return Step::AwaitFirst;
}

// What is left of a wait that began at `start` beside changes that last made
// progress at `progress`: the bound counts from the later of the two, so that
// a helper that makes progress is waited for; 0 once it is over. The ticks are
// compared by their distance from now, which holds across the tick count's wrap.
DWORD BoundLeft(DWORD start, DWORD progress)
{
    const DWORD now = GetTickCount();
    const DWORD sinceStart = now - start;
    const DWORD sinceProgress = now - progress;
    const DWORD elapsed = sinceStart < sinceProgress ? sinceStart : sinceProgress;
    return elapsed >= kChangeBoundMilliseconds ? 0 : kChangeBoundMilliseconds - elapsed;
}

// Waits at most `milliseconds` for the event, letting in what other threads
// send meanwhile (the shell's broadcast to the dialog among them) but no
// posted message. Answers as MsgWaitForMultipleObjects does; only a broken
// handle makes it fail.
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

// Waits for a free slot until every helper has stalled: no change finished
// for the bound since the later of `start` and the last finished one. True
// when one is free; the caller asks again then.
bool AwaitFreeSlot(DWORD start)
{
    bool broken = false;
    for (;;) {
        DWORD left = 0;
        HANDLE freed = nullptr;
        {
            Locked lock;
            left = broken ? 0 : BoundLeft(start, gTable->progress);
            const bool free = AnySlotFree(lock);
            if (free || left == 0) {
                --gTable->slotWaiters;
                gTable->stalled = !free;
                return free;
            }
            freed = gTable->slotFreed;
        }
        broken = WaitLettingSentIn(freed, left) == WAIT_FAILED;
    }
}

// A pass's wait for a helper that changes quickly to be free, at most
// kQuickChangeMilliseconds; woken when one is, or by a sent message. Either
// way the caller asks again, whatever the wait answered.
void AwaitQuickWriter()
{
    HANDLE freed = nullptr;
    {
        Locked lock;
        freed = gTable->slotFreed;  // kept while the caller waits for a slot
    }
    (void)WaitLettingSentIn(freed, kQuickChangeMilliseconds);
    Locked lock;
    --gTable->slotWaiters;
}

enum class Awaited : BYTE {
    Made,     // the thread answered and the change is made
    NotMade,  // the thread answered and its write was not taken
    Refused,  // the thread did not answer its check, or not within the bound
    Pending,  // the thread answered, and its change runs on beyond the bound
};

// Waits for the slot's first change until the bound is over since the later
// of `start` and the slot's last progress. Afterwards the slot no longer waits
// for its caller: it may serve another thread, and its helper may end.
Awaited AwaitFirstChange(ChangeSlot& slot, DWORD start)
{
    bool broken = false;
    for (;;) {
        DWORD left = 0;
        HANDLE over = nullptr;
        {
            Locked lock;
            left = broken ? 0 : BoundLeft(start, slot.progress);
            if (slot.caller != FirstCaller::Awaited || left == 0) {
                Awaited awaited = Awaited::Pending;
                if (slot.caller == FirstCaller::Made)
                    awaited = Awaited::Made;
                else if (slot.caller == FirstCaller::NotMade)
                    awaited = Awaited::NotMade;
                else if (slot.caller == FirstCaller::Refused || slot.state == Helper::Checking)
                    awaited = Awaited::Refused;
                slot.caller = FirstCaller::None;
                if (SlotFree(slot))
                    NoteSlotFree(lock);
                // A helper that may end now is told so; any other goes on unwoken.
                if (HelperMayEnd(lock, slot))
                    (void)SetEvent(slot.request);  // an own event of a helper that still runs
                return awaited;
            }
            over = slot.over;
        }
        broken = WaitLettingSentIn(over, left) == WAIT_FAILED;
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

}  // namespace

void StartWindowChanges()
{
    LookUpLayeredEntries();
    // Made at the first start; a start after FinishWindowChanges opens the
    // changes again under the same lock.
    if (!gLockMade) {
        InitializeCriticalSection(&gLock);
        gLockMade = true;
    }
    Locked lock;
    gClosed = false;
}

bool ChangeWindowOpacity(HWND hwnd, OpacityPercent percent, bool inPass)
{
    const DWORD start = GetTickCount();
    bool awaitWriter = true;
    for (;;) {
        ChangeSlot* slot = nullptr;
        Step step = Step::TurnedAway;
        {
            Locked lock;
            step = Decide(lock, hwnd, percent, inPass, awaitWriter, &slot);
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
        case Step::AwaitSlot:
            if (!AwaitFreeSlot(start))
                return false;  // every helper is held: the window is skipped
            break;             // asked again now that a slot is free
        case Step::AwaitWriter:
            AwaitQuickWriter();
            awaitWriter = false;  // asked again: a helper that is free, or else a new one
            break;
        case Step::AwaitFirst: {
            const DWORD owner = slot->owner;  // kept by the slot until its caller has read it
            const Awaited awaited = AwaitFirstChange(*slot, start);
            // A thread whose change is only slow has answered: the pass hands
            // its further windows over.
            if (inPass) {
                Locked lock;
                if (gTable != nullptr)
                    RememberPassAnswer(lock, owner, awaited != Awaited::Refused);
            }
            // A window that has gone meanwhile needs nothing.
            return awaited == Awaited::Made ||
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
    return owner != 0 && SlotOfThread(lock, owner) != nullptr;
}

void BeginChangePass()
{
    Locked lock;
    if (gTable != nullptr)
        gTable->answerCount = 0;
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
        for (const ChangeSlot& slot : gTable->slots) {
            if (SlotFree(slot))
                idle[idleCount++] = slot.thread;
        }
        WakeHelpers(lock);
    }
    // Only this thread closes helpers' handles meanwhile: it is the only one
    // that changes windows.
    for (int i = 0; i < idleCount; ++i) {
        // A helper without work ends at once; the bound is for a slow system only.
        (void)WaitForSingleObject(idle[i], kChangeBoundMilliseconds);
    }
    // Taken together with the table's end: a helper that made its last change
    // while the idle ones ended has counted it by now.
    Locked lock;
    const int late = gTable->lateChanges;
    gTable->lateChanges = 0;
    ForgetPassAnswers(lock);
    CloseEndedHelpers(lock);
    FreeTableWithoutHelpers(lock);
    return late;
}

int FinishWindowChanges()
{
    {
        Locked lock;
        gClosed = true;
        if (gTable == nullptr)
            return 0;
        WakeHelpers(lock);
    }
    for (;;) {
        HANDLE helper = nullptr;
        {
            Locked lock;
            CloseEndedHelpers(lock);
            for (const ChangeSlot& slot : gTable->slots) {
                if (slot.state != Helper::None)
                    helper = slot.thread;
            }
        }
        if (helper == nullptr)
            break;
        // Closed at the next look, once its helper has marked the slot ended.
        AwaitHelperEnd(helper);
    }
    Locked lock;
    const int late = gTable->lateChanges;
    // Every helper has ended; a caller still running finds the changes closed.
    FreeTableWithoutHelpers(lock);
    return late;
}
