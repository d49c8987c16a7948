#include "window_change.h"

namespace {

// Threads whose answer a pass remembers; beyond them a thread is asked again.
constexpr int kPassThreads = 64;

enum class SlotState : BYTE {
    Empty,    // no helper
    Idle,     // the helper waits for a request
    Busy,     // a change runs and its caller waits for it
    Pending,  // a change runs that its caller no longer waits for
    Ending,   // the helper is told to end
};

struct ChangeSlot {
    HANDLE thread;
    HANDLE request;  // auto-reset: a change is asked for, or the end
    HANDLE done;     // auto-reset: the change that the caller waits for is over
    SlotState state;
    bool endAfterChange;  // a pending change's helper ends once it is over
    bool check;           // ask the thread to answer first
    bool finished;        // the change is over; `answered` tells how
    bool answered;
    HWND hwnd;
    DWORD owner;               // the window's thread
    OpacityPercent wanted;     // the latest percent asked for the window
    SetLayeredWindowAttributesProc setLayered;  // non-null whenever `wanted` is below 100
};

struct PassAnswer {
    DWORD thread;
    bool answered;
};

// Guarded by gLock, which is never held while a window is sent anything.
CRITICAL_SECTION gLock;
ChangeSlot gSlots[kChangeSlots];
PassAnswer gPassAnswers[kPassThreads];
int gPassAnswerCount = 0;

struct LockSetUp {
    LockSetUp() { InitializeCriticalSection(&gLock); }
};
const LockSetUp gLockSetUp;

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
    for (int i = 0; i < gPassAnswerCount; ++i) {
        if (gPassAnswers[i].thread == thread)
            return &gPassAnswers[i];
    }
    return nullptr;
}

// Under gLock.
void RememberPassAnswer(DWORD thread, bool answered)
{
    if (gPassAnswerCount < kPassThreads && FindPassAnswer(thread) == nullptr)
        gPassAnswers[gPassAnswerCount++] = PassAnswer{thread, answered};
}

// Under gLock. A change runs in the slot, whether its caller still waits or not.
bool ChangeRuns(const ChangeSlot& slot)
{
    return slot.state == SlotState::Busy || slot.state == SlotState::Pending;
}

// Under gLock.
bool AnyChangeRuns()
{
    for (const ChangeSlot& slot : gSlots) {
        if (ChangeRuns(slot))
            return true;
    }
    return false;
}

// Under gLock. True once the slot's change is over; the slot then takes the
// next one, and `answered` tells how it went.
bool TakeFinished(ChangeSlot& slot)
{
    if (!slot.finished)
        return false;
    slot.state = SlotState::Idle;
    return true;
}

// The own thread's windows need no message, and a handle without a window has
// no thread: both are written at once, on the calling thread.
bool WrittenHere(DWORD owner)
{
    return owner == 0 || owner == GetCurrentThreadId();
}

// Under gLock. A change of the thread is running: the window's own has its
// value replaced by the latest one, and the caller is turned away.
bool ChangeOfThreadRuns(HWND hwnd, DWORD owner, OpacityPercent percent,
                        SetLayeredWindowAttributesProc setLayered)
{
    for (ChangeSlot& slot : gSlots) {
        if (!ChangeRuns(slot) || slot.owner != owner)
            continue;
        if (slot.hwnd == hwnd) {
            slot.wanted = percent;
            if (setLayered != nullptr)
                slot.setLayered = setLayered;
        }
        return true;
    }
    return false;
}

void CloseSlotHandles(ChangeSlot& slot)
{
    // Nothing is left to wait on them; a failed close changes nothing here.
    (void)CloseHandle(slot.request);
    (void)CloseHandle(slot.done);
    slot.request = nullptr;
    slot.done = nullptr;
}

// Ends the helper's thread: its events closed, its own handle too, when the
// helper ends by itself; its slot free for a new helper.
void EndHelper(ChangeSlot& slot, bool closeThread)
{
    CloseSlotHandles(slot);
    if (closeThread)
        (void)CloseHandle(slot.thread);  // the thread runs on without it to its end
    slot.thread = nullptr;
    slot.state = SlotState::Empty;
}

DWORD WINAPI ChangeHelper(LPVOID parameter)
{
    ChangeSlot& slot = gSlots[reinterpret_cast<ULONG_PTR>(parameter)];
    for (;;) {
        // An INFINITE wait on an own event fails only with a broken handle.
        if (WaitForSingleObject(slot.request, INFINITE) != WAIT_OBJECT_0)
            return 1;
        HWND hwnd = nullptr;
        OpacityPercent percent = 0;
        SetLayeredWindowAttributesProc setLayered = nullptr;
        bool check = false;
        {
            Locked lock;
            if (slot.state == SlotState::Ending) {
                // EndWindowChanges waits for this thread and closes its handle.
                CloseSlotHandles(slot);
                slot.state = SlotState::Empty;
                return 0;
            }
            hwnd = slot.hwnd;
            percent = slot.wanted;
            setLayered = slot.setLayered;
            check = slot.check;
        }
        const bool answered = !check || WindowAnswers(hwnd);
        for (;;) {
            if (answered)
                WriteOpacity(hwnd, percent, setLayered);
            Locked lock;
            // A later value asked for meanwhile is written as well, so that the
            // window ends with the latest one, also after the caller gave up.
            if (answered && slot.wanted != percent) {
                percent = slot.wanted;
                setLayered = FadeLevel(percent) == 0 ? nullptr : slot.setLayered;
                continue;
            }
            slot.finished = true;
            slot.answered = answered;
            if (slot.state == SlotState::Busy) {
                (void)SetEvent(slot.done);  // an own event; its caller also looks at `finished`
                break;
            }
            // Pending: nobody waits any more.
            if (slot.endAfterChange) {
                EndHelper(slot, true);
                return 0;
            }
            slot.state = SlotState::Idle;
            break;
        }
    }
}

// Under gLock. A slot whose helper waits, or a new helper in an empty slot;
// null when all are taken or no helper can be started.
ChangeSlot* TakeSlot()
{
    for (ChangeSlot& slot : gSlots) {
        if (slot.state == SlotState::Idle)
            return &slot;
    }
    for (ChangeSlot& slot : gSlots) {
        if (slot.state != SlotState::Empty)
            continue;
        slot.request = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        slot.done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (slot.request != nullptr && slot.done != nullptr) {
            slot.endAfterChange = false;
            slot.state = SlotState::Idle;
            const ULONG_PTR index = static_cast<ULONG_PTR>(&slot - gSlots);
            slot.thread = CreateThread(nullptr, 0, ChangeHelper, reinterpret_cast<LPVOID>(index),
                                       0, nullptr);
            if (slot.thread != nullptr)
                return &slot;
        }
        EndHelper(slot, false);
        return nullptr;
    }
    return nullptr;
}

// Waits for the slot's change at most the bound, letting in what other threads
// send meanwhile (the shell's broadcast to the dialog among them) but no posted
// message. True when the change was made in time.
bool AwaitChange(ChangeSlot& slot)
{
    const DWORD start = GetTickCount();
    for (;;) {
        {
            Locked lock;
            if (TakeFinished(slot))
                return slot.answered;
        }
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kChangeBoundMilliseconds)
            break;
        const DWORD woken = MsgWaitForMultipleObjects(1, &slot.done, FALSE,
                                                      kChangeBoundMilliseconds - elapsed,
                                                      QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0 + 1) {
            MSG message;
            // Runs the sent messages; a posted one stays for the message loop.
            (void)PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        } else if (woken == WAIT_FAILED) {
            break;
        }
    }
    Locked lock;
    if (TakeFinished(slot))
        return slot.answered;
    slot.state = SlotState::Pending;
    return false;
}

}  // namespace

bool ChangeWindowOpacity(HWND hwnd, OpacityPercent percent,
                         SetLayeredWindowAttributesProc setLayered, bool onePerPass)
{
    DWORD owner = 0;
    ChangeSlot* slot = nullptr;
    {
        Locked lock;
        // Asking for the window's thread costs a round trip to the system under
        // Wine: while no change runs, a window that is right already goes without.
        const bool running = AnyChangeRuns();
        if (running) {
            owner = GetWindowThreadProcessId(hwnd, nullptr);
            if (!WrittenHere(owner) && ChangeOfThreadRuns(hwnd, owner, percent, setLayered))
                return false;
        }
        if (HasOpacity(hwnd, percent))
            return true;
        if (!running)
            owner = GetWindowThreadProcessId(hwnd, nullptr);
        if (!WrittenHere(owner)) {
            const PassAnswer* known = onePerPass ? FindPassAnswer(owner) : nullptr;
            if (known != nullptr && !known->answered)
                return false;
            slot = TakeSlot();
            if (slot == nullptr)
                return false;
            slot->state = SlotState::Busy;
            slot->check = known == nullptr;
            slot->finished = false;
            slot->hwnd = hwnd;
            slot->owner = owner;
            slot->wanted = percent;
            slot->setLayered = setLayered;
        }
    }
    if (slot == nullptr) {
        WriteOpacity(hwnd, percent, setLayered);
        return true;
    }
    (void)SetEvent(slot->request);  // an own event, just made or waited on
    const bool changed = AwaitChange(*slot);
    if (onePerPass) {
        Locked lock;
        RememberPassAnswer(owner, changed);
    }
    return changed;
}

void BeginChangePass()
{
    Locked lock;
    gPassAnswerCount = 0;
}

void EndWindowChanges()
{
    HANDLE ending[kChangeSlots];
    int endingCount = 0;
    {
        Locked lock;
        for (ChangeSlot& slot : gSlots) {
            if (slot.state == SlotState::Pending) {
                slot.endAfterChange = true;
            } else if (slot.state == SlotState::Idle) {
                slot.state = SlotState::Ending;
                ending[endingCount++] = slot.thread;
                (void)SetEvent(slot.request);
            }
        }
    }
    for (int i = 0; i < endingCount; ++i) {
        // A helper that waits ends at once; the bound is for a slow system only.
        (void)WaitForSingleObject(ending[i], kChangeBoundMilliseconds);
        (void)CloseHandle(ending[i]);
    }
}
