#include "realtime_worker.h"

#include "settings_state.h"

#include <atomic>

namespace {

constexpr DWORD kIdleMilliseconds = 50;

std::atomic<bool> gStopRequested{false};

// The flag is cleared before the percentage is read, so that a commit landing
// after the clearing sets it again and is served in the next pass: none is
// consumed with an older percentage, also not the TB_ENDTRACK that ends a drag.
// The exchange's acquire pairs with the commit's release, so the percentage
// read is that of the commit seen or a later one.
void ApplyPending(std::atomic<std::uint8_t>& pending, const std::atomic<std::uint8_t>& percent,
                  LPCWSTR windowClass)
{
    (void)pending.exchange(0, std::memory_order_acq_rel);
    const OpacityPercent value = percent.load(std::memory_order_relaxed);
    (void)ApplyOpacityToClass(windowClass, value);
}

}  // namespace

DWORD WINAPI RealTimeWorker(LPVOID)
{
    try {
        while (!gStopRequested.load(std::memory_order_acquire)) {
            // Acquire pairs with the commit's release: a set flag brings its percentage.
            if (gSettings.taskbarPending.load(std::memory_order_acquire) != 0) {
                ApplyPending(gSettings.taskbarPending, gSettings.taskbarPercent, L"Shell_TrayWnd");
                if (gSettings.startMenuPending.load(std::memory_order_acquire) == 0)
                    continue;  // flags set meanwhile are looked at again at once
            } else if (gSettings.startMenuPending.load(std::memory_order_acquire) == 0) {
                Sleep(kIdleMilliseconds);
                continue;
            }
            ApplyPending(gSettings.startMenuPending, gSettings.startMenuPercent,
                         L"DV2ControlHost");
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
