// Changes of windows of other programs' threads: held to their bound whatever
// the owner does, the bound counted from the helpers' progress and across the
// tick count's wrap, callers woken as soon as what they wait for has come, one
// answer check per thread and pass, nothing sent to a window that is right
// already, a fixed table of threads that is waited for once while it stalls,
// the windows of a busy thread queued behind its change with their latest
// values and none dropped, late changes counted once and only when made, and
// the program's end that waits for every change.
#include "opacity.h"
#include "window_change.h"
#include "window_changes.h"

#include "sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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

// A request made on a thread of its own, so that the test can act while it
// waits; Wait answers what the request answered.
class Caller {
public:
    Caller(HWND hwnd, OpacityPercent percent, bool inPass)
        : thread_([this, hwnd, percent, inPass] {
              result_ = ChangeWindowOpacity(hwnd, percent, inPass);
              done_ = true;
          })
    {
    }
    ~Caller()
    {
        if (thread_.joinable())
            thread_.join();
    }
    // True once the request waits in the stand-in (for its first change or
    // for a slot); false when it ended, or did not wait within ten seconds.
    bool Waits() const
    {
        return WithinTenSeconds([this] { return done_ || sim::HandleWaiters() > 0; }) &&
               !done_;
    }
    bool Wait()
    {
        thread_.join();
        return result_;
    }

private:
    std::atomic<bool> done_{false};
    bool result_ = false;
    std::thread thread_;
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

TEST_F(WindowChangeTest, ALateChangeCountsOnceAndOnlyWhenMade)
{
    const struct {
        const char* what;
        DWORD styleChange;  // INFINITE: until the window has gone
        LONG exStyle;
        OpacityPercent percent;
        bool inTime;
        int late;
    } cases[] = {
        {"within the bound", 300, 0, 70, true, 0},
        {"beyond the bound", 1300, 0, 70, false, 1},
        // Its style write and alpha both fail.
        {"gone before its change, to 70", INFINITE, 0, 70, false, 0},
        // Only its style write fails, which only the last error tells.
        {"gone before its change, to 100", INFINITE, WS_EX_LAYERED, 100, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0, c.exStyle);
        sim::BlockStyleChange(tray, c.styleChange);
        EXPECT_EQ(ApplyOpacityToClass(L"Shell_TrayWnd", c.percent), c.inTime);
        if (c.styleChange == INFINITE) {
            EXPECT_TRUE(DestroyWindow(tray));
            sim::ReleaseStyleChange(tray);
        }
        EXPECT_EQ(SettleWithinBound(), c.late);
        EXPECT_EQ(SettleWindowChanges(), 0) << "counted again";
        if (c.styleChange != INFINITE) {
            EXPECT_EQ(Alpha(tray), 179);
        }
    }
}

TEST_F(WindowChangeTest, ALateChangeIsAnsweredOnceWhileTheTableStays)
{
    // A change held without end keeps its helper, and with it the table.
    const HWND held = OtherWindow(L"Notepad", 2, 0);
    sim::BlockStyleChange(held, INFINITE);
    Caller keeper(held, 40, false);
    ASSERT_TRUE(keeper.Waits());
    const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
    sim::BlockStyleChange(tray, 1300);
    EXPECT_FALSE(ChangeWindowOpacity(tray, 70, false));
    int late = 0;
    EXPECT_TRUE(WithinTenSeconds([&late] {
        late += SettleWindowChanges();
        return late != 0;
    }));
    EXPECT_EQ(late, 1);
    EXPECT_EQ(SettleWindowChanges(), 0) << "counted again";
    EXPECT_FALSE(keeper.Wait());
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
        // ...and gives a hung thread up at once, not when it answers again,
        // and without holding its caller.
        {"hung, answering again soon", 300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
        sim::StopThreadOf(tray, c.stop, c.hung);
        const int runOut = sim::WaitsEndedByBound();
        EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
        if (c.hung) {
            EXPECT_EQ(sim::WaitsEndedByBound(), runOut) << "the caller waited out its bound";
        }
        EXPECT_TRUE(EndHelpersWithinBound());
        EXPECT_EQ(Alpha(tray), -1) << "changed once the thread answered again";
        EXPECT_EQ(Count("SetWindowLongW"), 0);
    }
}

TEST_F(WindowChangeTest, WindowsQueuedBehindAFailedCheckAreGivenUpWithIt)
{
    const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
    const HWND startMenu = OtherWindow(L"DV2ControlHost", 1, 0);
    const HWND other = OtherWindow(L"Notepad", 1, 0);
    // Answering again after the check's bound, while the end still waits.
    sim::StopThreadOf(tray, 1500, false);
    Caller first(tray, 70, false);
    ASSERT_TRUE(first.Waits());
    EXPECT_FALSE(ApplyOpacityToClass(L"DV2ControlHost", 75));
    EXPECT_FALSE(ChangeWindowOpacity(other, 40, false));
    EXPECT_FALSE(first.Wait());
    EXPECT_EQ(FinishWindowChanges(), 0);
    for (const HWND hwnd : {tray, startMenu, other})
        EXPECT_EQ(Alpha(hwnd), -1) << "changed once the thread answered again";
    EXPECT_EQ(Count("SetWindowLongW"), 0);
    EXPECT_EQ(Count("SendMessageTimeoutW"), 1);
    StartWindowChanges();
}

TEST_F(WindowChangeTest, ACallerIsWokenWhenItsChangeIsOverNotAtItsBound)
{
    const HWND answering = OtherWindow(L"Notepad", 1, 0);
    const HWND hung = OtherWindow(L"Notepad", 2, 0);
    sim::StopThreadOf(hung, INFINITE, true);
    const int runOut = sim::WaitsEndedByBound();
    EXPECT_TRUE(ChangeWindowOpacity(answering, 40, false));
    EXPECT_FALSE(ChangeWindowOpacity(hung, 40, false));
    EXPECT_EQ(sim::WaitsEndedByBound(), runOut);
    EXPECT_EQ(Alpha(answering), 102);
}

TEST_F(WindowChangeTest, TheBoundHoldsAcrossTheTickCountsWrap)
{
    const struct {
        const char* what;
        DWORD tick;
    } cases[] = {
        {"crossing 2^31 during the first change", 0x7FFFFF80},
        {"past 2^31", 0x80000100},
        {"wrapping to 0 during the first change", 0xFFFFFF80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        sim::SetTickCount(c.tick);
        const HWND tray = OtherWindow(L"Shell_TrayWnd", 1, 0);
        const HWND slow = OtherWindow(L"Notepad", 2, 0);
        sim::BlockStyleChange(tray, 300);
        sim::BlockStyleChange(slow, 1300);
        EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 70)) << "given up before its bound";
        EXPECT_FALSE(ChangeWindowOpacity(slow, 70, false));
        EXPECT_EQ(SettleWithinBound(), 1);
        EXPECT_EQ(Alpha(tray), 179);
        EXPECT_EQ(Alpha(slow), 179);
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
    const HWND colourKey = OtherWindow(L"Notepad", 1, 4, WS_EX_LAYERED);
    (void)SetLayeredWindowAttributes(colourKey, 0x030201, 179, LWA_COLORKEY | LWA_ALPHA);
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
        {"the alpha beside a colour key", 1, colourKey, 70, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::SetVersion(5, c.minor);
        sim::ClearCallLog();
        EXPECT_TRUE(ChangeWindowOpacity(c.hwnd, c.percent, false));
        EXPECT_EQ(Count("SendMessageTimeoutW"), c.sent);
        EXPECT_EQ(Count("SetWindowLongW"), c.sent);
    }
    // Windows 2000 cannot tell the alpha: a layered window is changed again.
    sim::SetVersion(5, 0);
    sim::ClearCallLog();
    EXPECT_TRUE(ChangeWindowOpacity(layered, 70, false));
    EXPECT_EQ(Count("GetLayeredWindowAttributes"), 0);
    EXPECT_EQ(Count("SetLayeredWindowAttributes"), 1);
    EXPECT_EQ(Alpha(layered), 179);
}

TEST_F(WindowChangeTest, APassReadsTheAttributesThatItWasGivenNotAgain)
{
    const HWND hwnd = OtherWindow(L"Notepad", 1, 0);
    sim::ClearCallLog();
    BeginChangePass();
    EXPECT_TRUE(ApplyOpacityToWindow(hwnd, 40));
    EXPECT_EQ(Count("GetLayeredWindowAttributes"), 0);
    EXPECT_EQ(Alpha(hwnd), 102);
}

// Holds `count` threads of program 1, from `first` on, in a style change
// without end, all at once from callers of their own so that the bounds run
// together. Answers the held windows.
std::vector<HWND> HoldThreads(int first, int count)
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
    return blocked;
}

TEST_F(WindowChangeTest, AFullTableSkipsWindowsOfOtherThreadsButNotTheOwnOnes)
{
    // Seventeen held threads leave room for the windows of others.
    (void)HoldThreads(0, 17);
    const HWND farm = OtherWindow(L"Notepad", 2, 0);
    EXPECT_TRUE(ApplyOpacityToWindow(farm, 40));
    EXPECT_EQ(Alpha(farm), 102);

    (void)HoldThreads(17, kChangeThreads - 17);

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

TEST_F(WindowChangeTest, AStalledTableIsWaitedForOnceUntilAChangeEnds)
{
    const std::vector<HWND> held = HoldThreads(0, kChangeThreads);
    // The first helper's slot stays taken after its change, by one behind it.
    const HWND behind = OtherWindow(L"Notepad", 1, 0);
    sim::BlockStyleChange(behind, INFINITE);
    EXPECT_FALSE(ChangeWindowOpacity(behind, 40, false));

    // The first window of a further thread waits out the bound; the next ones
    // find the table stalled and are turned away at once.
    int runOut = sim::WaitsEndedByBound();
    EXPECT_FALSE(ApplyOpacityToWindow(OtherWindow(L"Notepad", 2, 0), 40));
    EXPECT_GT(sim::WaitsEndedByBound(), runOut);
    runOut = sim::WaitsEndedByBound();
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(ApplyOpacityToWindow(OtherWindow(L"Notepad", 2, i), 40)) << i;
    EXPECT_EQ(sim::WaitsEndedByBound(), runOut) << "waited beside a stalled table";

    // A finished change ends the stall, though its slot stays taken: the next
    // window waits again, and takes the slot that frees meanwhile, woken then.
    sim::ReleaseStyleChange(held[0]);
    ASSERT_TRUE(WithinTenSeconds([&] { return Alpha(held[0]) == 102; }));
    const HWND later = OtherWindow(L"Notepad", 2, 4);
    const int beforeWait = sim::WaitsEndedByBound();
    Caller caller(later, 40, false);
    ASSERT_TRUE(caller.Waits()) << "turned away at once";
    sim::ReleaseStyleChange(held[1]);
    EXPECT_TRUE(caller.Wait());
    EXPECT_EQ(sim::WaitsEndedByBound(), beforeWait) << "not woken when the slot was freed";
    EXPECT_EQ(Alpha(later), 102);
}

TEST_F(WindowChangeTest, AWaitForASlotLastsWhileAHelperMakesProgress)
{
    const std::vector<HWND> held = HoldThreads(0, kChangeThreads);
    // Behind the last held change, changes that together outlast the bound.
    std::vector<HWND> slow;
    for (int i = 0; i < 5; ++i) {
        slow.push_back(OtherWindow(L"Notepad", 1, kChangeThreads - 1));
        sim::BlockStyleChange(slow.back(), 300);
        EXPECT_FALSE(ChangeWindowOpacity(slow.back(), 40, false));
    }
    const HWND later = OtherWindow(L"Notepad", 2, 0);
    Caller caller(later, 40, false);
    ASSERT_TRUE(caller.Waits());
    sim::ReleaseStyleChange(held.back());
    EXPECT_TRUE(caller.Wait()) << "given up while the helper made progress";
    EXPECT_EQ(Alpha(later), 102);
    EXPECT_EQ(Alpha(slow.back()), 102);
}

// A pass beside four helpers that change quickly waits a moment for one of
// them to be free before it starts a fifth; beside slow ones it starts it at
// once. The clock stands still but where the case moves it.
TEST_F(WindowChangeTest, APassWaitsAMomentForAHelperOnlyBesideQuickOnes)
{
    const struct {
        const char* what;
        DWORD sinceTheirLastChange;
        int waits;
    } cases[] = {
        {"four that change quickly", 0, 1},
        {"four slow ones", 50, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(EndAllChanges());
        sim::StopRealClock();
        BeginChangePass();
        // Four threads answer, then hold their helpers in a change each.
        std::vector<HWND> held;
        for (int thread = 0; thread < 4; ++thread) {
            EXPECT_TRUE(ApplyOpacityToWindow(OtherWindow(L"Notepad", 1, thread), 40)) << c.what;
            held.push_back(OtherWindow(L"Notepad", 1, thread));
            sim::BlockStyleChange(held.back(), INFINITE);
            EXPECT_FALSE(ApplyOpacityToWindow(held.back(), 40)) << c.what;
        }
        sim::SetTickCount(GetTickCount() + c.sinceTheirLastChange);
        sim::ClearCallLog();
        const int runOut = sim::WaitsEndedByBound();

        const HWND further = OtherWindow(L"Notepad", 2, 0);
        EXPECT_TRUE(ApplyOpacityToWindow(further, 40)) << c.what;
        EXPECT_EQ(sim::WaitsEndedByBound() - runOut, c.waits) << c.what;
        EXPECT_EQ(Count("CreateThread"), 1) << c.what << ": none was free, so a fifth";
        EXPECT_EQ(Alpha(further), 102) << c.what;
        for (const HWND hwnd : held)
            sim::ReleaseStyleChange(hwnd);
        EXPECT_EQ(SettleWithinBound(), 4) << c.what;
    }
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

TEST_F(WindowChangeTest, AHelperATableOrAQueueThatCannotBeMadeTurnsTheChangeAway)
{
    const struct {
        const char* what;
        int allocation;  // the allocation that fails, 0 for none
        bool thread;     // CreateThread fails
    } cases[] = {
        {"no table", 1, false},
        {"no queue", 2, false},
        {"no helper", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        const int blocks = sim::LiveHeapBlocks();
        const HWND hwnd = OtherWindow(L"Notepad", 1, 0);
        if (c.allocation != 0)
            sim::FailAllocation(c.allocation);
        if (c.thread)
            sim::FailCall("CreateThread");
        EXPECT_FALSE(ApplyOpacityToWindow(hwnd, 40));
        EXPECT_FALSE(sim::FaultPending());
        EXPECT_EQ(Alpha(hwnd), -1);
        EXPECT_EQ(Count("SetWindowLongW"), 0);
        EXPECT_EQ(SettleWithinBound(), 0);
        EXPECT_EQ(sim::LiveHeapBlocks(), blocks) << "the table was kept";
    }
    // Once the system gives them, the change is made.
    sim::Reset();
    const HWND hwnd = OtherWindow(L"Notepad", 1, 0);
    EXPECT_TRUE(ApplyOpacityToWindow(hwnd, 40));
    EXPECT_EQ(Alpha(hwnd), 102);
}

TEST_F(WindowChangeTest, APassRemembersEveryThreadItAskedUnlessItsListCannotGrow)
{
    constexpr int kThreads = 2 * kChangeThreads;
    // The list's first room is 16 threads: its growth for the 17th fails, and
    // that thread alone is asked again. Nothing else is allocated meanwhile,
    // as the helper and its queue serve each thread in turn.
    constexpr int kUnremembered = 16;
    std::vector<HWND> first;
    std::vector<HWND> second;
    for (int i = 0; i < kThreads; ++i) {
        first.push_back(OtherWindow(L"Notepad", 4, i));
        second.push_back(OtherWindow(L"Notepad", 4, i));
    }
    BeginChangePass();
    for (int i = 0; i < kThreads; ++i) {
        if (i == kUnremembered)
            sim::FailAllocation(1);
        EXPECT_TRUE(ApplyOpacityToWindow(first[i], 40)) << i;
    }
    EXPECT_FALSE(sim::FaultPending());
    sim::ClearCallLog();
    for (int i = 0; i < kThreads; ++i)
        (void)ApplyOpacityToWindow(second[i], 40);
    EXPECT_EQ(Count("SendMessageTimeoutW"), 1);
    EXPECT_GE(SettleWithinBound(), 0);
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(Alpha(second[i]), 102) << i;
}

TEST_F(WindowChangeTest, NothingAskedForASlowThreadIsDropped)
{
    // Far more windows than a caller would wait for, some of whose changes
    // each outlast the bound: none is skipped, and each counts once made.
    constexpr int kWindows = 150;
    std::vector<HWND> farm;
    for (int i = 0; i < kWindows; ++i) {
        farm.push_back(OtherWindow(L"Notepad", 1, 0));
        if (i % 50 == 0)
            sim::BlockStyleChange(farm.back(), 1500);
    }
    BeginChangePass();
    for (const HWND hwnd : farm)
        EXPECT_FALSE(ApplyOpacityToWindow(hwnd, 40));
    EXPECT_EQ(SettleWithinBound(), kWindows);
    for (const HWND hwnd : farm)
        EXPECT_EQ(Alpha(hwnd), 102);
}

}  // namespace
