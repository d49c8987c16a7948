// A fault sweep over one operation: every registry call and every allocation
// that it makes is failed in turn, the first, the second and so on, until an
// attempt runs through without meeting its fault. Each attempt starts from the
// same prepared system; the caller checks what each attempt left.
#pragma once

#include "sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fault_sweep {

enum class Kind { Registry, Allocation };

struct Fault {
    Kind kind;
    int nth;  // 1 = the first call of its kind; 0 = no fault at all
};

struct Attempt {
    Fault fault;
    bool met;    // the operation made the call that was to fail
    int result;  // what the operation answered, a bool as 0 or 1
};

// The registry calls that sim::FailRegistryCall counts.
inline bool IsCountedRegistryCall(const std::string& name)
{
    static const char* const kCounted[] = {"RegOpenKeyExW", "RegCreateKeyExW", "RegQueryValueExW",
                                           "RegSetValueExW", "RegDeleteValueW", "RegEnumValueW"};
    return std::find(std::begin(kCounted), std::end(kCounted), name) != std::end(kCounted);
}

// "registry call 3 (RegSetValueExW)", "allocation 2" or "no fault"; `log` is the
// call log of the attempt.
inline std::string Describe(const Fault& fault, const std::vector<std::string>& log)
{
    if (fault.nth == 0)
        return "no fault";
    if (fault.kind == Kind::Allocation)
        return "allocation " + std::to_string(fault.nth);
    std::string description = "registry call " + std::to_string(fault.nth);
    int seen = 0;
    for (const std::string& call : log) {
        if (IsCountedRegistryCall(call) && ++seen == fault.nth)
            return description + " (" + call + ")";
    }
    return description + " (not made)";
}

// What every attempt must leave, whatever failed: no key handle open and no
// text buffer more than before the operation.
inline void ExpectNothingLeftOpen(int liveBlocksBefore)
{
    EXPECT_EQ(sim::OpenKeyCount(), 0) << "a key handle was left open";
    EXPECT_EQ(sim::LiveHeapBlocks(), liveBlocksBefore) << "a text buffer was left";
}

// Runs the operation once without a fault, then once for each registry call and
// each allocation in turn. `prepare` puts the system in place; `run` is the
// operation, with the fault armed just before it; `check` looks at the attempt,
// inside a trace that names the operation and the failed call. An attempt whose
// fault is not met ends the sweep of its kind: the operation makes no more such
// calls.
inline void Sweep(const std::string& operation, const std::function<void()>& prepare,
                  const std::function<int()>& run, const std::function<void(const Attempt&)>& check)
{
    // Far above what any operation makes; reaching it means the sweep never ends.
    constexpr int kMostCalls = 500;
    const auto attempt = [&](const Fault& fault) {
        prepare();
        const int liveBlocksBefore = sim::LiveHeapBlocks();
        sim::ClearCallLog();
        if (fault.kind == Kind::Registry)
            sim::FailRegistryCall(fault.nth);
        else
            sim::FailAllocation(fault.nth);
        const int result = run();
        const bool met = fault.nth != 0 && !sim::FaultPending();
        sim::FailRegistryCall(0);
        sim::FailAllocation(0);

        SCOPED_TRACE(operation + ", " + Describe(fault, sim::CallLog()));
        ExpectNothingLeftOpen(liveBlocksBefore);
        check(Attempt{fault, met, result});
        return met;
    };

    (void)attempt(Fault{Kind::Registry, 0});
    for (const Kind kind : {Kind::Registry, Kind::Allocation}) {
        for (int nth = 1; attempt(Fault{kind, nth}); ++nth) {
            ASSERT_LT(nth, kMostCalls) << operation << ": the sweep does not end";
        }
    }
}

}  // namespace fault_sweep
