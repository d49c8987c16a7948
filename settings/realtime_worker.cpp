#include "realtime_worker.h"

#include "target.h"

#include <atomic>

namespace {

constexpr DWORD kIdleMilliseconds = 50;

std::atomic<bool> gStopRequested{false};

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
    try {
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
                Sleep(kIdleMilliseconds);
        }
        // Served: a worker started again runs until its own request.
        gStopRequested.store(false, std::memory_order_release);
        return 0;
    } catch (...) {
        // Real-time application ends for the rest of the run; nothing to report.
        return 1;
    }
}

void RequestWorkerStop()
{
    gStopRequested.store(true, std::memory_order_release);
}
