// The tries of a shell target that was not made at the start: its window
// missing, its thread not answering its check, or its write not taken. It is
// tried again every 500 ms, its stored values read right before, until it is
// made, for at most a minute; a change that a helper still has to make is not
// asked again and counts once. The stand-in's pauses move its clock on, so a
// minute of tries takes no time.
#include "applier_test.h"

#include "keeper_window.h"
#include "window_change.h"

#include "window_changes.h"

#include <chrono>
#include <climits>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

using applier_test::ApplierTest;

constexpr DWORD kTry = 500;
constexpr DWORD kMinute = 60000;

// What the case does in the nth pause (from 1); the case's pauses are counted.
std::function<void(int)> gInPause;
int gPauses = 0;

void PlayPause(DWORD)
{
    ++gPauses;
    if (gInPause)
        gInPause(gPauses);
}

bool WaitUntil(const std::function<bool()>& condition)
{
    return WithinTenSeconds(condition);
}

class TriesTest : public ApplierTest {
protected:
    void SetUp() override
    {
        ApplierTest::SetUp();
        Prepare();
    }

    void TearDown() override
    {
        sim::OnSleep(nullptr);
        gInPause = nullptr;
        EXPECT_TRUE(EndHelpersWithinBound());
        ApplierTest::TearDown();
    }

    // The shell's taskbar and start menu on threads of their own, both
    // targets on at 70 and 75, no keeper.
    void Prepare()
    {
        tray = CreateLeftover(L"Shell_TrayWnd");
        startMenu = CreateLeftover(L"DV2ControlHost");
        sim::OwnByProgramThread(tray, 1, 0);
        sim::OwnByProgramThread(startMenu, 1, 1);
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"70");
        Store(L"StartMenu_Enable", L"True");
        Store(L"StartMenu_Percents", L"75");
        gPauses = 0;
        gInPause = nullptr;
        sim::OnSleep(PlayPause);
    }

    void Again()
    {
        sim::OnSleep(nullptr);
        EXPECT_TRUE(EndHelpersWithinBound());
        Renew();
        Prepare();
    }

    static DWORD PausedTime()
    {
        const std::vector<DWORD> sleeps = sim::Sleeps();
        return std::accumulate(sleeps.begin(), sleeps.end(), DWORD{0});
    }

    static bool EveryPauseAtMostATry()
    {
        for (const DWORD pause : sim::Sleeps()) {
            if (pause > kTry)
                return false;
        }
        return true;
    }

public:
    HWND tray = nullptr;
    HWND startMenu = nullptr;
};

TriesTest* gTest = nullptr;

// How the taskbar is not made at the start, and how it comes right in a pause.
struct WayCase {
    const char* what;
    std::function<void(TriesTest*)> spoil;
    std::function<void(TriesTest*)> mend;
};

const WayCase kWays[] = {
    {"its window is missing",
     [](TriesTest* test) { (void)DestroyWindow(test->tray); },
     [](TriesTest* test) {
         test->tray = sim::CreateTopLevel(L"Shell_TrayWnd");
         sim::OwnByProgramThread(test->tray, 1, 0);
     }},
    {"its thread counts as hung",
     [](TriesTest* test) { sim::StopThreadOf(test->tray, INFINITE, true); },
     [](TriesTest* test) { sim::StopThreadOf(test->tray, 0, false); }},
    {"its thread does not answer within the bound",
     [](TriesTest* test) { sim::StopThreadOf(test->tray, INFINITE, false); },
     [](TriesTest* test) { sim::StopThreadOf(test->tray, 0, false); }},
    {"its write is not taken (the start menu's neither)",
     [](TriesTest*) { sim::FailCall("SetLayeredWindowAttributes"); },
     [](TriesTest*) { sim::FailCall("SetLayeredWindowAttributes", INT_MAX); }},
};

TEST_F(TriesTest, ATargetNotMadeIsTriedEveryHalfSecondUntilItIsMade)
{
    gTest = this;
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.what);
        Again();
        way.spoil(this);
        const WayCase* current = &way;
        gInPause = [current](int pause) {
            // A check that its caller gave up on ends within a pause on the
            // platform; the stand-in's pauses take no time.
            EXPECT_TRUE(WaitUntil([] { return !ChangesRunForThreadOf(gTest->tray); }));
            if (pause == 3)
                current->mend(gTest);
        };
        EXPECT_EQ(RunDeriza(), 2);
        EXPECT_EQ(Look(tray), "alpha 179");
        EXPECT_EQ(Look(startMenu), "alpha 192");
        // Made at the try after the third pause; a one-shot run then ends.
        EXPECT_EQ(gPauses, 3);
        EXPECT_TRUE(EveryPauseAtMostATry());
    }
}

TEST_F(TriesTest, EachTryFollowsTheStoredValues)
{
    const struct {
        const char* what;
        LPCWSTR enable;
        LPCWSTR percent;
        int exitCode;
        int pauses;
        const char* trayLook;
    } cases[] = {
        {"a new percent", L"True", L"50", 2, 3, "alpha 128"},
        {"switched off: not tried any more", L"False", L"50", 1, 2, "untouched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Again();
        sim::StopThreadOf(tray, INFINITE, true);
        gInPause = [&c](int pause) {
            if (pause == 2) {
                Store(L"Taskbar_Enable", c.enable);
                Store(L"Taskbar_Percents", c.percent);
            } else if (pause == 3) {
                sim::StopThreadOf(gTest->tray, 0, false);
            }
        };
        gTest = this;
        EXPECT_EQ(RunDeriza(), c.exitCode);
        EXPECT_EQ(gPauses, c.pauses);
        EXPECT_EQ(Look(tray), c.trayLook);
    }
}

TEST_F(TriesTest, TheTriesEndAMinuteAfterTheStart)
{
    for (const LPCWSTR keep : {L"False", L"True"}) {
        SCOPED_TRACE(sim::Narrow(keep));
        Again();
        Store(L"Keep_Enable", keep);
        sim::StopThreadOf(tray, INFINITE, true);
        // A keeper waits without a bound once the tries are over.
        sim::OnIdleMessageLoop([] {
            (void)PostMessageW(FindWindowW(kKeeperClass, nullptr), WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(RunDeriza(), 1);
        sim::OnIdleMessageLoop(nullptr);
        EXPECT_EQ(Look(tray), "untouched");
        EXPECT_TRUE(EveryPauseAtMostATry());
        EXPECT_LE(PausedTime(), kMinute);
        EXPECT_GE(PausedTime(), kMinute - 2 * kTry);
        // A try asks the thread once; the first was at the start.
        EXPECT_EQ(CountCalls("SendMessageTimeoutW"), 1 + 1 + gPauses - 1);
    }
}

// The taskbar's change is held longer than the bound: handed to a helper, it
// is not asked again while the helper has it, and counts once when made.
TEST_F(TriesTest, AChangeStillToComeIsNotAskedAgainAndCountsOnce)
{
    sim::BlockStyleChange(tray, 3000);
    gTest = this;
    int readsInPauses = -1;
    gInPause = [&readsInPauses](int pause) {
        if (pause == 1)
            readsInPauses = -CountCalls("RegQueryValueExW");
        if (pause == 3) {
            // The helper makes it meanwhile.
            EXPECT_TRUE(WaitUntil([] {
                return TriesTest::Look(gTest->tray) == "alpha 179" &&
                       !ChangesRunForThreadOf(gTest->tray);
            }));
            readsInPauses += CountCalls("RegQueryValueExW");
        }
    };
    sim::ClearCallLog();
    EXPECT_EQ(RunDeriza(), 2);
    EXPECT_EQ(gPauses, 3);
    EXPECT_EQ(readsInPauses, 0) << "the taskbar was tried while its change was to come";
    EXPECT_EQ(sim::LayeredCalls(tray), 2);  // the leftover's, and the one change
}

// A one-shot run whose repeating pass goes on after the minute: the taskbar
// not made at the start is tried in every pass.
TEST_F(TriesTest, TheRepeatingPassTriesATargetNotMadeAtTheStartInEveryPass)
{
    Store(L"General_Enable", L"True");
    Store(L"General_Percents", L"40");
    Store(L"General_Rate", L"100");
    sim::StopThreadOf(tray, INFINITE, true);
    gTest = this;
    int madeAtPause = 0;
    gInPause = [&madeAtPause](int pause) {
        // The minute is over once the pauses are whole pass pauses.
        if (madeAtPause == 0 && sim::Sleeps().back() > kTry) {
            sim::StopThreadOf(gTest->tray, 0, false);
            madeAtPause = pause;
        } else if (madeAtPause != 0 && pause == madeAtPause + 1) {
            EXPECT_EQ(TriesTest::Look(gTest->tray), "alpha 179");
            sim::ThrowOnSleep(1);
        }
    };
    // The start menu, and the taskbar in the pass after the minute.
    EXPECT_EQ(RunDeriza(), 2);
    EXPECT_NE(madeAtPause, 0);
}

}  // namespace
