// The real-time worker on a thread of its own beside the test's UI thread. The
// cases watch it through the stand-in's pause and call hooks rather than clocks:
// the first idle wait after the work marks the end of the passes that matter
// (the stand-in counts a bounded wait on an event as a pause, as Sleep).
#include "dialog_fixture.h"

#include "realtime_worker.h"
#include "resource.h"
#include "shell_restart.h"
#include "target.h"

#include "bounded_wait.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr auto kBound = std::chrono::seconds(10);

bool WaitUntil(const std::atomic<bool>& condition)
{
    return WithinTenSeconds([&condition] { return condition.load(); });
}

// The worker's thread; ended at the latest when the case ends.
class Worker {
public:
    Worker()
        : thread_([this] {
              result_ = RealTimeWorker(nullptr);
              done_ = true;
          })
    {
    }
    ~Worker() { (void)Join(); }

    // True when the worker ended by itself within the bound; otherwise it is
    // asked to stop and false is returned.
    bool Join()
    {
        if (!thread_.joinable())
            return true;
        const bool ended = WaitUntil(done_);
        if (!ended)
            RequestWorkerStop();
        thread_.join();
        return ended;
    }
    DWORD Result() const { return result_; }

private:
    std::atomic<bool> done_{false};
    DWORD result_ = 0;
    std::thread thread_;
};

// What the windows looked like at the worker's first idle sleep.
std::atomic<int> gSleepsBeforeStop{0};
std::atomic<int> gSleepCount{0};
HWND gTaskbar = nullptr;
HWND gStartMenu = nullptr;
std::atomic<int> gTaskbarCallsAtFirstSleep{-1};
std::atomic<int> gStartMenuCallsAtFirstSleep{-1};

void StopAfterSleeps(DWORD)
{
    const int count = ++gSleepCount;
    if (count == 1) {
        gTaskbarCallsAtFirstSleep = sim::LayeredCalls(gTaskbar);
        gStartMenuCallsAtFirstSleep = sim::LayeredCalls(gStartMenu);
    }
    if (count >= gSleepsBeforeStop)
        RequestWorkerStop();
}

class RealTimeWorkerTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        ASSERT_TRUE(Open());
    }

    // A worker started from now on is asked to stop at its nth idle sleep.
    void StopAtSleep(int nth)
    {
        gTaskbar = taskbar_;
        gStartMenu = startMenu_;
        gSleepCount = 0;
        gTaskbarCallsAtFirstSleep = -1;
        gStartMenuCallsAtFirstSleep = -1;
        gSleepsBeforeStop = nth;
        sim::OnSleep(StopAfterSleeps);
    }

    // Runs the worker until its nth idle sleep.
    void RunUntilSleep(int nth)
    {
        StopAtSleep(nth);
        Worker worker;
        ASSERT_TRUE(worker.Join()) << "the worker did not reach its idle sleep";
    }

    void RealTimeOn()
    {
        Click(gControls.realTimeEnable);
        ASSERT_EQ(gSettings.realTimeEnabled, 1);
    }
};

TEST_F(RealTimeWorkerTest, IdleWorkerOnlyWaitsForItsEventFiftyMillisecondsAPass)
{
    RunUntilSleep(3);
    EXPECT_EQ(sim::CallLog(), (std::vector<std::string>{"WaitForSingleObject",
                                                        "WaitForSingleObject",
                                                        "WaitForSingleObject"}));
    EXPECT_EQ(sim::Sleeps(), (std::vector<DWORD>{50, 50, 50}));
}

TEST_F(RealTimeWorkerTest, CommitsBetweenTwoLooksAreAppliedOnceWithTheLatestPercentage)
{
    RealTimeOn();
    for (const int position : {10, 20, 30, 40})
        Slide(gControls.taskbarSlider, position);
    Slide(gControls.taskbarSlider, 40, TB_ENDTRACK);
    for (const int position : {5, 15})
        Slide(gControls.startMenuSlider, position);
    EXPECT_EQ(Alpha(taskbar_), -1) << "a commit in real-time mode applies nothing itself";

    RunUntilSleep(1);

    EXPECT_EQ(sim::LayeredCalls(taskbar_), 1);
    EXPECT_EQ(Alpha(taskbar_), 102);
    EXPECT_EQ(sim::LayeredCalls(startMenu_), 1);
    EXPECT_EQ(Alpha(startMenu_), 39);
    EXPECT_EQ(Byte(gSettings.taskbarPending) + Byte(gSettings.startMenuPending), 0);
}

// Snapshots of both windows' application counts at each SetLayeredWindowAttributes.
std::vector<std::pair<int, int>> gAtEachApplication;

void RecordApplications(const char* name)
{
    if (std::string(name) == "SetLayeredWindowAttributes")
        gAtEachApplication.emplace_back(sim::LayeredCalls(gTaskbar), sim::LayeredCalls(gStartMenu));
}

TEST_F(RealTimeWorkerTest, BothPendingAreAppliedTaskbarFirstInOnePass)
{
    gSettings.taskbarPercent = 30;
    gSettings.startMenuPercent = 60;
    gSettings.taskbarPending = 1;
    gSettings.startMenuPending = 1;
    gAtEachApplication.clear();
    sim::OnCall(RecordApplications);

    RunUntilSleep(1);

    // At the second application the taskbar has had its own and the start menu not.
    EXPECT_EQ(gAtEachApplication, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(gTaskbarCallsAtFirstSleep, 1);
    EXPECT_EQ(gStartMenuCallsAtFirstSleep, 1);
    EXPECT_EQ(Alpha(taskbar_), 77);
    EXPECT_EQ(Alpha(startMenu_), 153);
}

TEST_F(RealTimeWorkerTest, OnlyTheStartMenuPendingIsAppliedBeforeAnySleep)
{
    gSettings.startMenuPercent = 60;
    gSettings.startMenuPending = 1;
    RunUntilSleep(1);
    EXPECT_EQ(gStartMenuCallsAtFirstSleep, 1);
    EXPECT_EQ(gTaskbarCallsAtFirstSleep, 0);
    EXPECT_EQ(Alpha(startMenu_), 153);
}

// The UI thread commits while the worker is inside its first application.
std::atomic<bool> gArmed{false};
std::atomic<bool> gInsideApplication{false};
std::atomic<bool> gCommitted{false};

void HoldFirstApplication(const char* name)
{
    if (std::string(name) != "SetLayeredWindowAttributes" || !gArmed.exchange(false))
        return;
    gInsideApplication = true;
    (void)WaitUntil(gCommitted);
}

TEST_F(RealTimeWorkerTest, CommitDuringAnApplicationIsServedWithoutASleep)
{
    struct Case {
        const char* what;
        HWND ControlHandles::*slider;
        int taskbarCalls;
        int startMenuCalls;
        int taskbarAlpha;
        int startMenuAlpha;  // -1: not layered
    };
    // The first application is the taskbar at 20 %, the commit during it 80 %.
    const Case cases[] = {
        {"taskbar again", &ControlHandles::taskbarSlider, 2, 0, 204, -1},
        {"start menu", &ControlHandles::startMenuSlider, 1, 1, 51, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen());
        RealTimeOn();
        Slide(gControls.taskbarSlider, 20);
        gInsideApplication = false;
        gCommitted = false;
        gArmed = true;
        sim::OnCall(HoldFirstApplication);
        StopAtSleep(1);

        Worker worker;
        ASSERT_TRUE(WaitUntil(gInsideApplication));
        Slide(gControls.*c.slider, 80);
        gCommitted = true;
        ASSERT_TRUE(worker.Join());

        EXPECT_EQ(gTaskbarCallsAtFirstSleep, c.taskbarCalls);
        EXPECT_EQ(gStartMenuCallsAtFirstSleep, c.startMenuCalls);
        EXPECT_EQ(Alpha(taskbar_), c.taskbarAlpha);
        EXPECT_EQ(Alpha(startMenu_), c.startMenuAlpha);
        EXPECT_EQ(sim::Sleeps().size(), 1u);
    }
}

// A commit that lands at the very moment the worker clears the taskbar's flag.
// No platform call lies between the worker's look at the percentage and that
// clearing, so the moment is caught by the processor instead: the page of the
// shared record is made read-only, and the first write to it traps into a
// handler that makes the commit, lifts the protection and lets the write run.
std::uintptr_t gProtectedPage = 0;
std::size_t gPageSize = 0;
std::atomic<bool> gCommittedAtTheClearing{false};

void CommitAtTheClearing(int, siginfo_t* info, void*)
{
    (void)mprotect(reinterpret_cast<void*>(gProtectedPage), gPageSize, PROT_READ | PROT_WRITE);
    if (info->si_addr != &gSettings.taskbarPending)
        return;  // another write came first: no commit, and the case fails
    // Relaxed: the handler runs on the worker's own thread, within the trapped
    // write, where the thread checker still holds its lock on the flag.
    gSettings.taskbarPercent.store(80, std::memory_order_relaxed);
    gSettings.taskbarPending.store(1, std::memory_order_relaxed);
    gCommittedAtTheClearing = true;
}

TEST_F(RealTimeWorkerTest, CommitAtTheClearingOfTheFlagIsServedWithItsPercentage)
{
    // A first worker makes the event that every later one waits on, so that the
    // trapped worker's first write is the clearing.
    RunUntilSleep(1);
    gSettings.taskbarPercent = 20;
    gSettings.taskbarPending = 1;
    gCommittedAtTheClearing = false;
    gSleepsBeforeStop = 1;
    sim::OnSleep(StopAfterSleeps);
    struct sigaction action = {};
    action.sa_sigaction = CommitAtTheClearing;
    action.sa_flags = SA_SIGINFO;
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGSEGV, &action, &previous), 0);
    gPageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    gProtectedPage = reinterpret_cast<std::uintptr_t>(&gSettings.taskbarPending) & ~(gPageSize - 1);
    ASSERT_EQ(mprotect(reinterpret_cast<void*>(gProtectedPage), gPageSize, PROT_READ), 0);
    {
        Worker worker;
        EXPECT_TRUE(worker.Join()) << "the worker did not reach its idle sleep";
    }
    (void)mprotect(reinterpret_cast<void*>(gProtectedPage), gPageSize, PROT_READ | PROT_WRITE);
    (void)sigaction(SIGSEGV, &previous, nullptr);

    EXPECT_TRUE(gCommittedAtTheClearing);
    EXPECT_EQ(Alpha(taskbar_), 204);
    EXPECT_EQ(Byte(gSettings.taskbarPending), 0);
}

TEST_F(RealTimeWorkerTest, PendingChangeIsAppliedAfterItsTargetOrRealTimeModeWentOff)
{
    RealTimeOn();
    Slide(gControls.taskbarSlider, 25);
    Slide(gControls.startMenuSlider, 35);
    Click(gControls.taskbarEnable);
    Click(gControls.realTimeEnable);
    ASSERT_EQ(gSettings.taskbarEnabled, 0);
    ASSERT_EQ(gSettings.realTimeEnabled, 0);

    RunUntilSleep(1);

    EXPECT_EQ(Alpha(taskbar_), 64);
    EXPECT_EQ(Alpha(startMenu_), 90);
}

TEST_F(RealTimeWorkerTest, StopRequestIsReadBeforeAnythingElseInAPass)
{
    gSettings.taskbarPending = 1;
    RequestWorkerStop();
    {
        Worker worker;
        ASSERT_TRUE(worker.Join());
    }
    EXPECT_TRUE(sim::CallLog().empty());
    EXPECT_EQ(Byte(gSettings.taskbarPending), 1);

    // Served, the request is gone: the next worker runs until its own.
    gSettings.taskbarPercent = 50;
    RunUntilSleep(1);
    EXPECT_EQ(Alpha(taskbar_), 128);
}

// The worker's second idle wait, which the UI thread's commit or the stop
// request precedes: it must end by the worker's event, not by its bound. The
// stand-in does not really wait, but it counts the waits that the event ended;
// the count is taken as that wait begins and once it is over. The first wait
// takes any signal left from an earlier worker.
std::atomic<bool> gStopAtSecondPause{false};
std::atomic<int> gPauses{0};
std::atomic<bool> gAtSecondPause{false};
std::atomic<bool> gCommitMade{false};
std::atomic<int> gEndedByEventBefore{-1};
std::atomic<int> gEndedByEventAfter{-1};

void WakeBeforeTheSecondWait(DWORD)
{
    const int count = ++gPauses;
    if (count == 2) {
        gEndedByEventBefore = sim::PausesEndedBySignal();
        if (gStopAtSecondPause) {
            RequestWorkerStop();
            return;
        }
        gAtSecondPause = true;
        (void)WaitUntil(gCommitMade);
    } else if (count == 3) {
        gEndedByEventAfter = sim::PausesEndedBySignal();
        RequestWorkerStop();
    }
}

void WatchSecondWait(bool stop)
{
    gStopAtSecondPause = stop;
    gPauses = 0;
    gAtSecondPause = false;
    gCommitMade = false;
    gEndedByEventBefore = -1;
    gEndedByEventAfter = -1;
    sim::OnSleep(WakeBeforeTheSecondWait);
}

TEST_F(RealTimeWorkerTest, CommitEndsTheIdleWaitByTheWorkersEvent)
{
    RealTimeOn();
    WatchSecondWait(false);
    Worker worker;
    ASSERT_TRUE(WaitUntil(gAtSecondPause));
    Slide(gControls.taskbarSlider, 30);
    gCommitMade = true;
    ASSERT_TRUE(worker.Join()) << "the worker did not reach its third idle wait";

    EXPECT_EQ(gEndedByEventAfter - gEndedByEventBefore, 1)
        << "the commit did not set the worker's event";
    EXPECT_EQ(Alpha(taskbar_), 77);
    EXPECT_EQ(sim::Sleeps().size(), 3u);
}

TEST_F(RealTimeWorkerTest, StopRequestEndsTheIdleWaitByTheWorkersEvent)
{
    WatchSecondWait(true);
    {
        Worker worker;
        ASSERT_TRUE(worker.Join());
    }
    EXPECT_EQ(sim::PausesEndedBySignal() - gEndedByEventBefore, 1)
        << "the stop request did not set the worker's event";
    EXPECT_EQ(sim::Sleeps().size(), 2u);
}

// A drag at full speed beside a worker that really sleeps: the window ends at the
// drag's last position, and nothing is reported by the thread checker.
TEST_F(RealTimeWorkerTest, DragBesideARunningWorkerEndsAtItsLastPosition)
{
    sim::RealSleep(true);
    RealTimeOn();
    Worker worker;
    for (int step = 0; step <= 300; ++step) {
        Slide(gControls.taskbarSlider, step % 101);
        Slide(gControls.startMenuSlider, 100 - step % 101);
    }
    Slide(gControls.taskbarSlider, 97, TB_ENDTRACK);
    Slide(gControls.startMenuSlider, 3, TB_ENDTRACK);

    std::atomic<bool> settled{false};
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (!settled && std::chrono::steady_clock::now() < deadline) {
        settled = Alpha(taskbar_) == 248 && Alpha(startMenu_) == 8 &&
                  Byte(gSettings.taskbarPending) == 0 && Byte(gSettings.startMenuPending) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(settled) << "taskbar alpha " << Alpha(taskbar_) << ", start menu alpha "
                         << Alpha(startMenu_);
    RequestWorkerStop();
    EXPECT_TRUE(worker.Join());
}

// A slider key while the shell does not look at its messages: the worker tries
// the value again every 500 ms (ten of its idle waits) until it is made, or
// until one of the ends of its tries. The worker is held in its third idle
// wait while the UI thread does what the case does; the shell answers again in
// a later wait, and the worker is stopped after enough waits for tries.
std::atomic<int> gBusyPauses{0};
std::atomic<bool> gHeldInPause{false};
std::atomic<bool> gActionDone{false};
int gAnswerAtPause = 0;
int gStopAtPause = 0;

void PlayBusyShell(DWORD)
{
    const int pause = ++gBusyPauses;
    if (pause == 3) {
        gHeldInPause = true;
        (void)WaitUntil(gActionDone);
    }
    if (pause == gAnswerAtPause)
        sim::StopThreadOf(gTaskbar, 0, false);
    if (pause == gStopAtPause)
        RequestWorkerStop();
}

class WorkerTriesTest : public RealTimeWorkerTest {
public:
    using RealTimeWorkerTest::Click;
    using RealTimeWorkerTest::Command;
    using RealTimeWorkerTest::RealTimeOn;
    using RealTimeWorkerTest::Slide;
    HWND Dialog() const { return dialog_; }
};

struct EndCase {
    const char* what;
    std::function<void(WorkerTriesTest*)> action;
    int answerAtPause;
    int taskbarAlpha;  // at the end; -1: not layered
};

const EndCase kEnds[] = {
    {"made once the shell answers", [](WorkerTriesTest*) {}, 25, 230},
    {"a newer value", [](WorkerTriesTest* t) {
         t->Slide(gControls.taskbarSlider, 50);
     }, 25, 128},
    {"apply now", [](WorkerTriesTest* t) {
         (void)t->Command(IDC_APPLY_NOW);
     }, 25, -1},
    {"recommended values", [](WorkerTriesTest* t) {
         t->Click(gControls.recommended);
     }, 25, -1},
    {"restore all", [](WorkerTriesTest* t) {
         t->Click(gControls.restoreAll);
     }, 25, -1},
    {"the answer to a shell restart", [](WorkerTriesTest* t) {
         RegisterTaskbarCreated();
         (void)SendMessageW(t->Dialog(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
     }, 25, -1},
    {"the taskbar switched off", [](WorkerTriesTest* t) {
         t->Click(gControls.taskbarEnable);
     }, 25, -1},
    {"real time switched off", [](WorkerTriesTest* t) {
         t->Click(gControls.realTimeEnable);
     }, 25, -1},
    // 1,250 idle waits of 50 ms: past the minute.
    {"a minute passes", [](WorkerTriesTest*) {}, 1250, -1},
};

TEST_F(WorkerTriesTest, AValueNotMadeIsTriedUntilMadeOrUntilOneOfTheEndsOfItsTries)
{
    for (const EndCase& c : kEnds) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen());
        sim::OwnByProgramThread(taskbar_, 1, 0);
        sim::StopThreadOf(taskbar_, INFINITE, true);
        RealTimeOn();
        Slide(gControls.taskbarSlider, 90);
        gTaskbar = taskbar_;
        gBusyPauses = 0;
        gHeldInPause = false;
        gActionDone = false;
        gAnswerAtPause = c.answerAtPause;
        gStopAtPause = c.answerAtPause + 25;
        sim::OnSleep(PlayBusyShell);
        sim::ClearCallLog();
        {
            Worker worker;
            ASSERT_TRUE(WaitUntil(gHeldInPause));
            c.action(this);
            gActionDone = true;
            ASSERT_TRUE(worker.Join());
        }
        EXPECT_EQ(Alpha(taskbar_), c.taskbarAlpha);
    }
}

TEST_F(WorkerTriesTest, ClosingTheDialogEndsTheTries)
{
    sim::OwnByProgramThread(taskbar_, 1, 0);
    sim::StopThreadOf(taskbar_, INFINITE, true);
    RealTimeOn();
    Slide(gControls.taskbarSlider, 90);
    RunUntilSleep(3);  // applied in vain, then stopped as at the dialog's close
    sim::StopThreadOf(taskbar_, 0, false);
    // A worker of a dialog opened again has no tries of the one before.
    RunUntilSleep(30);
    EXPECT_EQ(Alpha(taskbar_), -1);
}

}  // namespace
