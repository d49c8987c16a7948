#include "realtime_worker.h"

#include "target.h"

#include <atomic>

namespace {

constexpr DWORD kIdleMilliseconds = 50;

std::atomic<bool> gStopRequested{false};

// The percentage is read before the flag is cleared. A commit that sets the flag
// between the two is consumed with the older percentage; its own reaches the
// window with the target's next commit, such as the TB_ENDTRACK that ends a drag.
void ApplyPending(const Target& target)
{
    const OpacityPercent value = target.percent.load(std::memory_order_relaxed);
    target.pending.store(0, std::memory_order_relaxed);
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
