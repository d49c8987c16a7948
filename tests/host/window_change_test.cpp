// Changes of windows of other programs' threads: held to their bound whatever
// the owner does, one answer check per thread and pass, nothing sent to a
// window that is right already, a fixed table of threads, the windows of a
// busy thread queued behind its change with their latest values, late changes
// counted, and the program's end that waits for every change.
#include "opacity.h"
#include "window_change.h"
#include "window_changes.h"

#include "sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

class WindowChangeTest : public testing::Test {
protected:
    void SetUp() override { sim::Reset(); }
    void TearDown() override { EXPECT_TRUE(EndAllChanges()) << "a helper ran on"; }

    // Ends every wait of the stand-in and every helper: afterwards no change
    // runs any more and the table is empty. False when a helper still ran after
    // ten seconds. The reset only releases the waits: the next process starts
    // once the helpers of this one have ended.
    static bool EndAllChanges()
    {
        sim::OnProcessStart(nullptr);
        sim::Reset();
        sim::OnProcessStart(StartWindowChanges);
        return EndHelpersWithinBound();
    }

    // A window of thread `thread` of program `program`.
    static HWND OtherWindow(LPCWSTR className, int program, int thread, LONG exStyle = 0)
    {
        const HWND hwnd = sim::CreateTopLevel(className, exStyle);
        sim::OwnByProgramThread(hwnd, program, thread);
        return hwnd;
    }

    static int Alpha(HWND hwnd)
    {
        BYTE alpha = 0;
        return sim::LayeredAlpha(hwnd, &alpha) ? alpha : -1;
    }

    static int Count(const char* name)
    {
        const std::vector<std::string> calls = sim::CallLog();
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
};

TEST_F(WindowChangeTest, AStyleChangeThatTakesLongHoldsTheCallerOnlyToTheBound)
{
    const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
    const HWND startMenu = OtherWindow(L"DV2ControlHost", 1, 0);
    const HWND other = OtherWindow(L"Notepad", 2, 0);
    // Longer than the bound, short enough that a caller without one ends too.
    sim::BlockStyleChange(tray, 3000);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", 70)) << "the change was waited for";
    EXPECT_EQ(Alpha(tray), -1);

    // While it runs, another window of that thread is queued behind it, at
    // once and without a message; windows of other threads are changed.
    sim::ClearCallLog();
    EXPECT_FALSE(ApplyOpacityToClass(L"DV2ControlHost", 75));
    EXPECT_FALSE(ApplyOpacityToClass(L"DV2ControlHost", 60));
    EXPECT_EQ(Count("SendMessageTimeoutW"), 0);
    EXPECT_EQ(Alpha(startMenu), -1);
    EXPECT_TRUE(ApplyOpacityToWindow(other, 40));
    EXPECT_EQ(Alpha(other), 102);

    // Asked again meanwhile, the window ends with the latest value. The end
    // waits for the change and the one queued behind it, and counts both.
    EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", 20));
    EXPECT_EQ(FinishWindowChanges(), 2);
    EXPECT_GE(GetTickCount() - start, 3000u) << "the end did not wait for the change";
    EXPECT_EQ(Alpha(tray), 51);
    EXPECT_EQ(Alpha(startMenu), 153);
    StartWindowChanges();
}

TEST_F(WindowChangeTest, AChangeWithinTheBoundCountsAndOneBeyondItCountsWhenMade)
{
    const struct {
        DWORD styleChange;
        bool inTime;
    } cases[] = {{300, true}, {1300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.styleChange);
        sim::Reset();
        const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
        sim::BlockStyleChange(tray, c.styleChange);
        EXPECT_EQ(ApplyOpacityToClass(L"Shell_TrayWnd", 70), c.inTime);
        EXPECT_EQ(SettleWithinBound(), c.inTime ? 0 : 1);
        EXPECT_EQ(Alpha(tray), 179);
    }
}

TEST_F(WindowChangeTest, TheEndTakesNoNewChange)
{
    const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
    EXPECT_EQ(FinishWindowChanges(), 0);
    EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
    EXPECT_EQ(Alpha(tray), -1);
    EXPECT_EQ(Count("CreateThread"), 0);
    // A window of the own thread needs no helper.
    const HWND own = sim::CreateTopLevel(L"Notepad");
    EXPECT_FALSE(ApplyOpacityToWindow(own, 40));
    StartWindowChanges();
}

TEST_F(WindowChangeTest, AThreadThatStopsLongerThanTheBoundIsLeftAlone)
{
    const struct {
        const char* what;
        DWORD stop;
        bool hung;
    } cases[] = {
        // The answer check waits no longer than the bound...
        {"stopped a while beyond the bound", 1500, false},
        // ...and gives a hung thread up at once, not when it answers again.
        {"hung, answering again soon", 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
        sim::StopThreadOf(tray, c.stop, c.hung);
        EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
        EXPECT_TRUE(EndHelpersWithinBound());
        EXPECT_EQ(Alpha(tray), -1) << "changed once the thread answered again";
        EXPECT_EQ(Count("SetWindowLongW"), 0);
    }
}

TEST_F(WindowChangeTest, AStoppedThreadIsAskedOncePerPassAndAnsweringOnesOnce)
{
    std::vector<HWND> answering;
    std::vector<HWND> stopped;
    for (int i = 0; i < 4; ++i) {
        answering.push_back(OtherWindow(L"Notepad", 1, i % 2));
        stopped.push_back(OtherWindow(L"Notepad", 2, 0));
    }
    sim::StopThreadOf(stopped[0], INFINITE, true);
    for (const int percent : {40, 60}) {
        SCOPED_TRACE(percent);
        sim::ClearCallLog();
        BeginChangePass();
        for (int i = 0; i < 4; ++i) {
            // The first window of each answering thread is waited for; the
            // others are handed to its helper and count when made.
            EXPECT_EQ(ApplyOpacityToWindow(answering[i], static_cast<OpacityPercent>(percent)),
                      i < 2);
            EXPECT_FALSE(ApplyOpacityToWindow(stopped[i], static_cast<OpacityPercent>(percent)));
        }
        EXPECT_EQ(SettleWithinBound(), 2);
        // Two answering threads and one stopped one.
        EXPECT_EQ(Count("SendMessageTimeoutW"), 3);
        EXPECT_EQ(Count("SetLayeredWindowAttributes"), 4);
    }
    EXPECT_EQ(Alpha(answering[3]), 153);
    EXPECT_EQ(Alpha(stopped[3]), -1);
}

TEST_F(WindowChangeTest, AWindowThatIsRightAlreadyIsSentNothing)
{
    const HWND layered = OtherWindow(L"Notepad", 1, 0, WS_EX_LAYERED);
    (void)SetLayeredWindowAttributes(layered, 0, 179, LWA_ALPHA);
    const HWND opaque = OtherWindow(L"Notepad", 1, 1);
    const HWND wrongAlpha = OtherWindow(L"Notepad", 1, 2, WS_EX_LAYERED);
    (void)SetLayeredWindowAttributes(wrongAlpha, 0, 180, LWA_ALPHA);
    const HWND noAlphaYet = OtherWindow(L"Notepad", 1, 3, WS_EX_LAYERED);
    const struct {
        const char* what;
        DWORD minor;
        HWND hwnd;
        OpacityPercent percent;
        int sent;  // SendMessageTimeoutW and SetWindowLongW each
    } cases[] = {
        {"layered with the alpha", 1, layered, 70, 0},
        {"not layered, asked for 100", 1, opaque, 100, 0},
        {"not layered, asked for 100, Windows 2000", 0, opaque, 100, 0},
        {"another alpha", 1, wrongAlpha, 70, 1},
        {"layered without an alpha", 1, noAlphaYet, 70, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SetVersion(5, c.minor);
        sim::ClearCallLog();
        BeginChangePass();
        EXPECT_TRUE(ApplyOpacityToWindow(c.hwnd, c.percent));
        EXPECT_EQ(Count("SendMessageTimeoutW"), c.sent);
        EXPECT_EQ(Count("SetWindowLongW"), c.sent);
    }
    // Windows 2000 cannot tell the alpha: a layered window is changed again.
    sim::SetVersion(5, 0);
    sim::ClearCallLog();
    BeginChangePass();
    EXPECT_TRUE(ApplyOpacityToWindow(layered, 70));
    EXPECT_EQ(Count("GetLayeredWindowAttributes"), 0);
    EXPECT_EQ(Count("SetLayeredWindowAttributes"), 1);
    EXPECT_EQ(Alpha(layered), 179);
}

// Holds `count` threads of program 1, from `first` on, in a style change
// without end, all at once from callers of their own so that the bounds run
// together.
void HoldThreads(int first, int count)
{
    std::vector<HWND> blocked;
    for (int i = first; i < first + count; ++i) {
        blocked.push_back(sim::CreateTopLevel(L"Notepad"));
        sim::OwnByProgramThread(blocked.back(), 1, i);
        sim::BlockStyleChange(blocked.back(), INFINITE);
    }
    std::vector<std::thread> callers;
    std::vector<int> results(blocked.size(), -1);
    for (std::size_t i = 0; i < blocked.size(); ++i) {
        callers.emplace_back([&blocked, &results, i] {
            results[i] = ApplyOpacityToWindow(blocked[i], 40) ? 1 : 0;
        });
    }
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(results, std::vector<int>(blocked.size(), 0));
}

TEST_F(WindowChangeTest, AFullTableSkipsWindowsOfOtherThreadsButNotTheOwnOnes)
{
    // Seventeen held threads leave room for the windows of others.
    HoldThreads(0, 17);
    const HWND farm = OtherWindow(L"Notepad", 2, 0);
    EXPECT_TRUE(ApplyOpacityToWindow(farm, 40));
    EXPECT_EQ(Alpha(farm), 102);

    HoldThreads(17, kChangeThreads - 17);

    const HWND another = OtherWindow(L"Notepad", 2, 0);
    const HWND own = sim::CreateTopLevel(L"Notepad");
    sim::ClearCallLog();
    BeginChangePass();
    EXPECT_FALSE(ApplyOpacityToWindow(another, 40));
    EXPECT_EQ(Count("SendMessageTimeoutW"), 0);
    EXPECT_EQ(Count("CreateThread"), 0) << "a helper beyond the table";
    EXPECT_TRUE(ApplyOpacityToWindow(own, 40));
    EXPECT_EQ(Alpha(own), 102);

    // Once the windows let their changes end, the table serves again.
    ASSERT_TRUE(EndAllChanges());
    const HWND later = OtherWindow(L"Notepad", 3, 0);
    BeginChangePass();
    EXPECT_TRUE(ApplyOpacityToWindow(later, 40));
    EXPECT_EQ(Alpha(later), 102);
}

TEST_F(WindowChangeTest, HelpersAreKeptForLaterChangesAndEndWhenAsked)
{
    sim::ClearCallLog();
    for (int i = 0; i < 5; ++i) {
        const HWND hwnd = OtherWindow(L"Notepad", 1, i);
        BeginChangePass();
        EXPECT_TRUE(ApplyOpacityToWindow(hwnd, 40));
    }
    EXPECT_EQ(Count("CreateThread"), 1);
    EXPECT_EQ(sim::RunningThreads(), 1);
    EXPECT_EQ(SettleWithinBound(), 0) << "an idle helper was kept";
    EXPECT_EQ(FinishWindowChanges(), 0);
    StartWindowChanges();
}

TEST_F(WindowChangeTest, AHelperOrATableThatCannotBeMadeTurnsTheChangeAway)
{
    for (const bool table : {true, false}) {
        SCOPED_TRACE(table ? "no table" : "no helper");
        sim::Reset();
        const HWND hwnd = OtherWindow(L"Notepad", 1, 0);
        if (table)
            sim::FailAllocation(1);
        else
            sim::FailCall("CreateThread");
        EXPECT_FALSE(ApplyOpacityToWindow(hwnd, 40));
        EXPECT_EQ(Alpha(hwnd), -1);
        EXPECT_EQ(Count("SetWindowLongW"), 0);
        EXPECT_EQ(sim::RunningThreads(), 0);
    }
    // Once the system gives them, the change is made.
    sim::Reset();
    const HWND hwnd = OtherWindow(L"Notepad", 1, 0);
    EXPECT_TRUE(ApplyOpacityToWindow(hwnd, 40));
    EXPECT_EQ(Alpha(hwnd), 102);
}

TEST_F(WindowChangeTest, APassOverMoreThreadsThanItRemembersAsksTheRestAgain)
{
    constexpr int kThreads = 70;
    std::vector<HWND> first;
    std::vector<HWND> second;
    for (int i = 0; i < kThreads; ++i) {
        first.push_back(OtherWindow(L"Notepad", 4, i));
        second.push_back(OtherWindow(L"Notepad", 4, i));
    }
    BeginChangePass();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_TRUE(ApplyOpacityToWindow(first[i], 40)) << i;
    sim::ClearCallLog();
    for (int i = 0; i < kThreads; ++i)
        (void)ApplyOpacityToWindow(second[i], 40);
    // The threads beyond those remembered are asked again.
    EXPECT_EQ(Count("SendMessageTimeoutW"), kThreads - 64);
    EXPECT_GE(SettleWithinBound(), 0);
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(Alpha(second[i]), 102) << i;
}

TEST_F(WindowChangeTest, ManyWindowsOfAHeldThreadAllEndWithTheirValues)
{
    // More than its queue holds: the pass waits for room while the helper
    // makes progress, and the end waits for the rest.
    const HWND held = OtherWindow(L"Notepad", 1, 0);
    std::vector<HWND> farm;
    for (int i = 0; i < 2 * kQueuedWindows + 5; ++i)
        farm.push_back(OtherWindow(L"Notepad", 1, 0));
    sim::BlockStyleChange(held, 1500);
    BeginChangePass();
    EXPECT_FALSE(ApplyOpacityToWindow(held, 40));
    for (const HWND hwnd : farm)
        (void)ApplyOpacityToWindow(hwnd, 40);
    EXPECT_EQ(FinishWindowChanges(), static_cast<int>(farm.size()) + 1);
    EXPECT_EQ(Alpha(held), 102);
    for (const HWND hwnd : farm)
        EXPECT_EQ(Alpha(hwnd), 102);
    StartWindowChanges();
}

}  // namespace
