// A test's wait for what another thread brings about, bounded so that a fault
// fails the case instead of holding it.
#pragma once

#include <chrono>
#include <thread>

// True once `reached()` holds, false when it did not within ten seconds.
template <typename Condition>
bool WithinTenSeconds(Condition reached)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!reached()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
