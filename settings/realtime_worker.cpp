#include "realtime_worker.h"

#include "shell_windows.h"
#include "target.h"

#include <atomic>

namespace {

// The longest idle wait; a commit or the stop request ends it at once.
constexpr DWORD kIdleMilliseconds = 50;

std::atomic<bool> gStopRequested{false};

// Auto-reset, made by the first worker and kept for those started later in
// the process; null until then, or when it could not be made.
std::atomic<HANDLE> gWake{nullptr};

// Per target, in the order of kTargets: set by the UI thread when the worker's
// tries of the target are to end, cleared by each commit handed to the worker
// before its flag is set.
std::atomic<bool> gTriesEnded[2] = {};

// The worker's own record of a value not made, per target in the order of
// kTargets; only the worker thread reads and writes it.
struct Tries {
    bool open;
    OpacityPercent percent;
    DWORD from;  // the tick count of the value's first application
    DWORD last;  // and of its last try
};
Tries gTries[2] = {};

int IndexOf(const Target& target)
{
    return &target == kTargets[0] ? 0 : 1;
}

void WakeWorker()
{
    const HANDLE wake = gWake.load(std::memory_order_acquire);
    if (wake != nullptr)
        (void)SetEvent(wake);  // the worker's own event; at worst it looks 50 ms later
}

// A set that comes while the worker serves the flags leaves the event set, so
// that the next wait ends at once and nothing committed meanwhile waits.
void WaitForWork()
{
    const HANDLE wake = gWake.load(std::memory_order_acquire);
    if (wake == nullptr)
        Sleep(kIdleMilliseconds);
    else
        (void)WaitForSingleObject(wake, kIdleMilliseconds);  // a timeout is the idle bound
}

void Apply(const Target& target, OpacityPercent percent, Tries& tries)
{
    const bool made = ApplyOpacityToClass(target.names.windowClass, percent);
    tries.last = GetTickCount();
    tries.open = !made;
}

// The flag is cleared before the percentage is read, so that a commit landing
// after the clearing sets it again and is served in the next pass: none is
// consumed with an older percentage, also not the TB_ENDTRACK that ends a drag.
// The exchange's acquire pairs with the commit's release, so the percentage
// read is that of the commit seen or a later one. A newer value's tries start
// anew.
void ApplyPending(const Target& target)
{
    (void)target.pending.exchange(0, std::memory_order_acq_rel);
    Tries& tries = gTries[IndexOf(target)];
    tries.percent = target.percent.load(std::memory_order_relaxed);
    tries.from = GetTickCount();
    Apply(target, tries.percent, tries);
}

// The latest committed value of a target not made, once its try is due,
// unless the UI thread has ended its tries or the minute is over.
void TryAgain(const Target& target)
{
    Tries& tries = gTries[IndexOf(target)];
    if (!tries.open)
        return;
    const DWORD now = GetTickCount();
    if (gTriesEnded[IndexOf(target)].load(std::memory_order_acquire) ||
        now - tries.from >= kShellTriesMilliseconds) {
        tries.open = false;
        return;
    }
    if (now - tries.last >= kShellTryMilliseconds)
        Apply(target, tries.percent, tries);
}

}  // namespace

DWORD WINAPI RealTimeWorker(LPVOID)
{
    if (gWake.load(std::memory_order_acquire) == nullptr)
        gWake.store(CreateEventW(nullptr, FALSE, FALSE, nullptr), std::memory_order_release);
    while (!gStopRequested.load(std::memory_order_acquire)) {
        // The taskbar comes first; after an application the flags are looked
        // at again at once, without a sleep.
        bool applied = false;
        for (const Target* target : kTargets) {
            // Acquire pairs with the commit's release: a set flag brings its percentage.
            if (target->pending.load(std::memory_order_acquire) != 0) {
                ApplyPending(*target);
                applied = true;
            }
        }
        if (applied)
            continue;
        for (const Target* target : kTargets)
            TryAgain(*target);
        WaitForWork();
    }
    // Served: a worker started again runs until its own request, with no tries.
    gStopRequested.store(false, std::memory_order_release);
    for (Tries& tries : gTries)
        tries.open = false;
    return 0;
}

void RequestWorkerStop()
{
    gStopRequested.store(true, std::memory_order_release);
    WakeWorker();
}

void HandToWorker(const Target& target)
{
    gTriesEnded[IndexOf(target)].store(false, std::memory_order_relaxed);
    // The percentage and the clearing above must be visible to the worker once
    // it sees the flag.
    target.pending.store(1, std::memory_order_release);
    WakeWorker();
}

void EndWorkerTries(const Target& target)
{
    gTriesEnded[IndexOf(target)].store(true, std::memory_order_release);
}

bool ApplyBesideWorker(const Target& target, OpacityPercent percent)
{
    EndWorkerTries(target);
    return ApplyOpacityToClass(target.names.windowClass, percent);
}
