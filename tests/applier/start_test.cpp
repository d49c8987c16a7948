// Deriza's start: the version check, the taskbar and start-menu targets read
// from the store, and the count of successes that becomes the exit code.
#include "applier_test.h"

#include <string>
#include <vector>

namespace {

using applier_test::ApplierTest;

class ApplierStartTest : public ApplierTest {};

// Everything is switched on before the run, so a version check that let one of these majors
// through would show up as a nonzero count, a logged call or a changed taskbar.
TEST_F(ApplierStartTest, OtherMajorVersionsExitAtOnceWithoutReadingOrTouching)
{
    // The neighbours of the accepted major 5 on both sides, and 0.
    const DWORD majors[] = {4, 6, 0};
    for (DWORD major : majors) {
        Renew();
        const HWND tray = CreateLeftover(L"Shell_TrayWnd");
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"70");
        Store(L"General_Enable", L"True");
        Store(L"General_Percents", L"50");
        // Rate 0 means a single pass, so a run that got past the version check would still end and
        // fail the expectations below.
        Store(L"General_Rate", L"0");
        StartProcess(major, 1);
        EXPECT_EQ(RunDeriza(), 0) << "major " << major;
        // The log must be empty, not merely free of writes: the version is decided before the
        // first registry read or window look-up.
        EXPECT_EQ(sim::CallLog(), std::vector<std::string>()) << "major " << major;
        EXPECT_EQ(Look(tray), "untouched") << "major " << major;
    }
}

// The stored taskbar and start-menu values (nullptr: absent), the system's
// minor version, and what each window looks like afterwards.
struct TargetCase {
    // Names the row in failure messages; a null here ends the table.
    const char* what;
    // Paired with major 5: 0 is Windows 2000, where the start menu has no target; 1 and 2 take
    // both targets.
    DWORD minor;
    bool taskbarPresent;
    LPCWSTR taskbarEnable;
    // Kept as text, not as a number, so that rows can store malformed values such as "abc" or an
    // empty string.
    LPCWSTR taskbarPercents;
    LPCWSTR startMenuEnable;
    LPCWSTR startMenuPercents;
    // One for each target that was made. The rows store no general values, so no pass adds to the
    // count.
    int exitCode;
    // Null in the row without a taskbar, where there is no window to look at.
    const char* taskbarLook;
    const char* startMenuLook;
};

// A percentage becomes an alpha of 255 * percent / 100, rounded up: 70 gives 178.5 and so 179, 75
// gives 191.25 and so 192. 100 is expected as opaque rather than as alpha 255. A bad value on the
// taskbar must not cost the start menu its target, hence the rows that expect 1 with "alpha 192".
const TargetCase kTargetCases[] = {
    {"empty key", 1, true, nullptr, nullptr, nullptr, nullptr, 0, "untouched", "untouched"},
    {"both targets on", 1, true, L"True", L"70", L"True", L"75", 2, "alpha 179", "alpha 192"},
    {"letter case of the switch", 1, true, L"TRUE", L"70", L"true", L"75", 2, "alpha 179",
     "alpha 192"},
    {"switched off, still transparent", 1, true, L"False", L"40", nullptr, nullptr, 0,
     "untouched", "untouched"},
    {"switch absent", 1, true, nullptr, L"40", L"True", L"75", 1, "untouched", "alpha 192"},
    {"switch with a blank", 1, true, L"True ", L"40", nullptr, nullptr, 0, "untouched",
     "untouched"},
    {"percent 100 makes it opaque", 1, true, L"True", L"100", nullptr, nullptr, 1, "opaque",
     "untouched"},
    {"percent 0", 1, true, L"True", L"0", nullptr, nullptr, 1, "alpha 0", "untouched"},
    {"percent 101", 1, true, L"True", L"101", L"True", L"75", 1, "untouched", "alpha 192"},
    {"percent abc", 1, true, L"True", L"abc", L"True", L"75", 1, "untouched", "alpha 192"},
    {"percent absent", 1, true, L"True", nullptr, L"True", L"75", 1, "untouched", "alpha 192"},
    {"percent empty", 1, true, L"True", L"", L"True", L"75", 1, "untouched", "alpha 192"},
    {"taskbar not created yet", 1, false, L"True", L"70", L"True", L"75", 1, nullptr,
     "alpha 192"},
    {"Windows 2000 ignores the start menu", 0, true, L"True", L"70", L"True", L"75", 1,
     "alpha 179", "untouched"},
    {"Server 2003", 2, true, L"True", L"70", L"True", L"75", 2, "alpha 179", "alpha 192"},
    {nullptr, 0, false, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr},
};

TEST_F(ApplierStartTest, TargetsFollowTheirStoredValues)
{
    for (const TargetCase* c = kTargetCases; c->what != nullptr; ++c) {
        Renew();
        const HWND tray = c->taskbarPresent ? CreateLeftover(L"Shell_TrayWnd") : nullptr;
        const HWND startMenu = CreateLeftover(L"DV2ControlHost");
        Store(L"Taskbar_Enable", c->taskbarEnable);
        Store(L"Taskbar_Percents", c->taskbarPercents);
        Store(L"StartMenu_Enable", c->startMenuEnable);
        Store(L"StartMenu_Percents", c->startMenuPercents);
        StartProcess(5, c->minor);

        EXPECT_EQ(RunDeriza(), c->exitCode) << c->what;
        // The row without a taskbar checks the missing window through its exit code alone.
        if (tray != nullptr) {
            EXPECT_EQ(Look(tray), c->taskbarLook) << c->what;
        }
        EXPECT_EQ(Look(startMenu), c->startMenuLook) << c->what;
        // Checked for every row, because rows leave the reading at different points: at the
        // switch, at the percent, or after both.
        EXPECT_EQ(sim::OpenKeyCount(), 0) << c->what;
    }
}

TEST_F(ApplierStartTest, Windows2000NeverReadsTheStartMenuValues)
{
    // The registry calls of a run with and without start-menu values: a present
    // value is probed and read, an absent one only probed, so the calls differ
    // exactly when the values are read.
    auto registryCallsOf = [this](DWORD minor, bool withStartMenuValues) {
        // Each run starts afresh, so values stored by one run cannot reach the next, and the order
        // in which the two arguments of an expectation are evaluated does not matter.
        Renew();
        CreateLeftover(L"Shell_TrayWnd");
        const HWND startMenu = CreateLeftover(L"DV2ControlHost");
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"70");
        if (withStartMenuValues) {
            Store(L"StartMenu_Enable", L"True");
            Store(L"StartMenu_Percents", L"75");
        }
        StartProcess(5, minor);
        (void)RunDeriza();
        // Only Windows 2000 must leave the start menu alone; with minor 1 and stored values it is
        // changed.
        if (minor == 0) {
            EXPECT_EQ(Look(startMenu), "untouched");
        }
        return RegistryCalls();
    };
    EXPECT_EQ(registryCallsOf(0, true), registryCallsOf(0, false));
    // The counter-check: where the start menu is supported, the stored values do change the calls,
    // so the equality above is not true by accident.
    EXPECT_NE(registryCallsOf(1, true), registryCallsOf(1, false));
}

// Calls ApplyTaskbarTarget directly instead of a whole run, so the log holds the calls of this one
// target and can be compared call by call.
TEST_F(ApplierStartTest, SwitchOffReadsNoPercent)
{
    Store(L"Taskbar_Enable", L"False");
    Store(L"Taskbar_Percents", L"40");
    sim::ClearCallLog();
    EXPECT_FALSE(ApplyTaskbarTarget());
    // The policy keys, which are not there, and the switch probed and read,
    // nothing else.
    EXPECT_EQ(RegistryCalls(),
              (std::vector<std::string>{"RegOpenKeyExW", "RegOpenKeyExW",
                                        "RegOpenKeyExW", "RegQueryValueExW", "RegCloseKey",
                                        "RegOpenKeyExW", "RegQueryValueExW", "RegCloseKey"}));
    // The switch is decided before the window is looked up, so a target that is off costs no
    // search.
    EXPECT_EQ(CountCalls("FindWindowW"), 0);
}

// With the layered-attributes function hidden, 70 percent cannot be applied, while 100 percent
// still can, because making a window opaque does not depend on that function.
TEST_F(ApplierStartTest, MissingLayeredAttributesCountsOnlyOpaqueTargets)
{
    const HWND tray = CreateLeftover(L"Shell_TrayWnd");
    const HWND startMenu = CreateLeftover(L"DV2ControlHost");
    Store(L"Taskbar_Enable", L"True");
    Store(L"Taskbar_Percents", L"70");
    Store(L"StartMenu_Enable", L"True");
    Store(L"StartMenu_Percents", L"100");
    sim::HideLayeredAttributes();
    StartProcess(5, 1);
    // The start menu alone counts; the taskbar's failed target adds nothing.
    EXPECT_EQ(RunDeriza(), 1);
    EXPECT_EQ(Look(tray), "untouched");
    EXPECT_EQ(Look(startMenu), "opaque");
}

TEST_F(ApplierStartTest, AllocationFailureSkipsTheTargetWithoutLeaking)
{
    // The first allocation is the switch's text, the second the percent's.
    for (int nth = 1; nth <= 2; ++nth) {
        Renew();
        const HWND tray = CreateLeftover(L"Shell_TrayWnd");
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"70");
        StartProcess(5, 1);
        // Armed last, right before the call, so that the counting starts with the allocations of
        // the target itself.
        sim::FailAllocation(nth);
        EXPECT_FALSE(ApplyTaskbarTarget()) << "allocation " << nth;
        EXPECT_EQ(Look(tray), "untouched") << "allocation " << nth;
        // The second round fails after the switch was read successfully, so both ways out have to
        // close their keys.
        EXPECT_EQ(sim::OpenKeyCount(), 0) << "allocation " << nth;
    }
}

TEST_F(ApplierStartTest, FailingRegistryReadsSkipEveryTarget)
{
    // Failing the open means no key at all; failing the query leaves an open key without a value.
    // Either way the switch cannot be read, and the target is skipped like one that is off.
    const char* const calls[] = {"RegOpenKeyExW", "RegQueryValueExW", nullptr};
    for (const char* const* call = calls; *call != nullptr; ++call) {
        Renew();
        const HWND tray = CreateLeftover(L"Shell_TrayWnd");
        const HWND startMenu = CreateLeftover(L"DV2ControlHost");
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"70");
        Store(L"StartMenu_Enable", L"True");
        Store(L"StartMenu_Percents", L"75");
        StartProcess(5, 1);
        sim::FailCall(*call);
        EXPECT_EQ(RunDeriza(), 0) << *call;
        EXPECT_EQ(Look(tray), "untouched") << *call;
        EXPECT_EQ(Look(startMenu), "untouched") << *call;
    }
}

}  // namespace

namespace {

// The shell's taskbar and start menu share a thread whose style change of the
// taskbar takes longer than the bound: the start menu is queued behind it, and
// Deriza ends only once both are made, each counted.
TEST_F(ApplierStartTest, TheEndWaitsForAHeldShellAndCountsWhatItMade)
{
    // Both windows and the desktop are given to the same thread, so a held change of the taskbar
    // also holds up the start menu.
    const HWND tray = CreateLeftover(L"Shell_TrayWnd");
    const HWND startMenu = CreateLeftover(L"DV2ControlHost");
    sim::OwnByProgramThread(tray, 1, 0);
    sim::OwnByProgramThread(startMenu, 1, 0);
    sim::OwnByProgramThread(CreateLeftover(L"Progman"), 1, 0);
    Store(L"Taskbar_Enable", L"True");
    Store(L"Taskbar_Percents", L"70");
    Store(L"StartMenu_Enable", L"True");
    Store(L"StartMenu_Percents", L"75");
    // Holds the taskbar's style change for 1500 ms.
    sim::BlockStyleChange(tray, 1500);
    const DWORD start = GetTickCount();
    EXPECT_EQ(RunDeriza(), 2);
    // Shows that the run really waited for the held change. The unsigned difference stays right
    // even if the tick count wraps in between.
    EXPECT_GE(GetTickCount() - start, 1500u);
    EXPECT_EQ(Look(tray), "alpha 179");
    EXPECT_EQ(Look(startMenu), "alpha 192");
    // No helper thread may outlive the run, as the exit code is final by then.
    EXPECT_EQ(sim::RunningThreads(), 0);
}

}  // namespace
