#include "realtime_worker.h"

#include "target.h"

#include <atomic>

namespace {

// The longest idle wait; a commit or the stop request ends it at once.
constexpr DWORD kIdleMilliseconds = 50;

std::atomic<bool> gStopRequested{false};

// Auto-reset, made by the first worker and kept for those started later in
// the process; null until then, or when it could not be made.
std::atomic<HANDLE> gWake{nullptr};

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

// The flag is cleared before the percentage is read, so that a commit landing
// after the clearing sets it again and is served in the next pass: none is
// consumed with an older percentage, also not the TB_ENDTRACK that ends a drag.
// The exchange's acquire pairs with the commit's release, so the percentage
// read is that of the commit seen or a later one.
void ApplyPending(const Target& target)
{
    (void)target.pending.exchange(0, std::memory_order_acq_rel);
    const OpacityPercent value = target.percent.load(std::memory_order_relaxed);
    (void)ApplyOpacityToClass(target.names.windowClass, value);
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
        if (!applied)
            WaitForWork();
    }
    // Served: a worker started again runs until its own request.
    gStopRequested.store(false, std::memory_order_release);
    return 0;
}

void RequestWorkerStop()
{
    gStopRequested.store(true, std::memory_order_release);
    WakeWorker();
}

void WakeWorker()
{
    const HANDLE wake = gWake.load(std::memory_order_acquire);
    if (wake != nullptr)
        (void)SetEvent(wake);  // the worker's own event; at worst it looks 50 ms later
}
