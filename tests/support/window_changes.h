// The end of the programs' window-change helpers in a test.
#pragma once

#include "window_change.h"

#include "sim.h"

#include <chrono>
#include <thread>

// Ends the helpers that wait and has the pending ones end with their change;
// true once no thread of the program runs any more, false when one still ran
// after ten seconds.
inline bool EndHelpersWithinBound()
{
    EndWindowChanges();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim::RunningThreads() != 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
