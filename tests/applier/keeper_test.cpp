// The keeper: with "Keep_Enable" on, Deriza stays after its application, answers
// the shell's "TaskbarCreated" with the targets as stored at that moment, tries
// a target not made again for a minute, counts what is made late, runs nothing
// while nothing happens, and ends on WM_CLOSE, at the end of the session and at
// a restart that finds the switch off. One keeper per session.
#include "applier_test.h"

#include "keeper.h"
#include "keeper_window.h"
#include "shell_windows.h"

#include "window_changes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using applier_test::ApplierTest;

constexpr WCHAR kKeeperObject[] = L"Local\\HazeOverdeckKeeper";

// What happens, one step at each time the keeper waits without a bound; the
// last step closes the keeper. A keeper that waits once more than the case
// expects is closed and the case fails.
std::vector<std::function<void()>> gSteps;
std::size_t gNextStep = 0;

HWND Keeper()
{
    return FindWindowW(kKeeperClass, nullptr);
}

void RunNextStep()
{
    if (gNextStep == gSteps.size()) {
        ADD_FAILURE() << "the keeper waited once more than the case expected";
        (void)PostMessageW(Keeper(), WM_CLOSE, 0, 0);
        return;
    }
    gSteps[gNextStep++]();
}

void CloseKeeper()
{
    (void)PostMessageW(Keeper(), WM_CLOSE, 0, 0);
}

UINT TaskbarCreated()
{
    return RegisterWindowMessageW(kTaskbarCreatedMessage);
}

// What Windows' policy client does after a refresh: the policy keys written
// anew, then the broadcast.
void SetPolicy(HKEY root, LPCWSTR name, LPCWSTR text)
{
    sim::SetString(root, kPolicyKey, name, text);
}

void BroadcastSettingChange(LPCWSTR text)
{
    EXPECT_TRUE(sim::Broadcast(WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(text)));
}

class KeeperTest : public ApplierTest {
protected:
    void SetUp() override
    {
        ApplierTest::SetUp();
        Prepare();
    }

    void TearDown() override
    {
        sim::OnIdleMessageLoop(nullptr);
        sim::OnSleep(nullptr);
        sim::OnCall(nullptr);
        EXPECT_EQ(gNextStep, gSteps.size()) << "the keeper ended before its last step";
        EXPECT_EQ(Keeper(), nullptr) << "the keeper's window outlived it";
        EXPECT_EQ(sim::OwnMutexHandles(), 0) << "the keeper's object was left open";
        EXPECT_EQ(sim::RunningTimers(), 0);
        EXPECT_TRUE(EndHelpersWithinBound());
        ApplierTest::TearDown();
    }

    // Both targets switched on at 70 and 75, the keeper's switch as given
    // (nullptr: absent), the shell's windows on threads of the shell's own, no
    // steps yet.
    void Prepare(LPCWSTR keep = L"True")
    {
        gSteps.clear();
        gNextStep = 0;
        sim::OnIdleMessageLoop(RunNextStep);
        tray = CreateLeftover(L"Shell_TrayWnd");
        startMenu = CreateLeftover(L"DV2ControlHost");
        sim::OwnByProgramThread(tray, 1, 0);
        sim::OwnByProgramThread(startMenu, 1, 1);
        StoreTargets(L"70", L"75");
        Store(L"Keep_Enable", keep);
    }

    static void StoreTargets(LPCWSTR taskbarPercent, LPCWSTR startMenuPercent)
    {
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", taskbarPercent);
        Store(L"StartMenu_Enable", L"True");
        Store(L"StartMenu_Percents", startMenuPercent);
    }

public:
    // A shell that starts again: its old windows go, new opaque ones come,
    // then the broadcast.
    void RestartShell()
    {
        (void)DestroyWindow(tray);
        (void)DestroyWindow(startMenu);
        tray = sim::CreateTopLevel(L"Shell_TrayWnd");
        startMenu = sim::CreateTopLevel(L"DV2ControlHost");
        sim::OwnByProgramThread(tray, 2, 0);
        sim::OwnByProgramThread(startMenu, 2, 1);
        EXPECT_TRUE(sim::Broadcast(TaskbarCreated()));
    }

protected:
    // Nothing runs while the keeper waits: no timer and no thread of the window
    // changes, and the wait has no bound (the idle hook runs only then).
    static void ExpectIdle()
    {
        EXPECT_EQ(sim::RunningTimers(), 0);
        EXPECT_EQ(sim::RunningThreads(), 0) << "a helper of the window changes waits";
        EXPECT_NE(Keeper(), nullptr);
    }

public:
    HWND tray = nullptr;
    HWND startMenu = nullptr;
};

TEST_F(KeeperTest, AnswersTheShellsRestartWithTheTargetsAsStoredThen)
{
    gSteps = {
        [this] {
            ExpectIdle();
            EXPECT_EQ(Look(tray), "alpha 179");
            StoreTargets(L"50", L"25");  // the settings program's change meanwhile
            RestartShell();
        },
        [this] {
            ExpectIdle();
            EXPECT_EQ(Look(tray), "alpha 128");
            EXPECT_EQ(Look(startMenu), "alpha 64");
            // Both switched off now: a restart changes nothing.
            Store(L"Taskbar_Enable", L"False");
            Store(L"StartMenu_Enable", L"False");
            RestartShell();
        },
        [this] {
            ExpectIdle();
            EXPECT_EQ(Look(tray), "opaque");
            EXPECT_EQ(Look(startMenu), "opaque");
            CloseKeeper();
        },
    };
    // Two at the start, two at the first restart.
    EXPECT_EQ(RunDeriza(), 4);
}

TEST_F(KeeperTest, AnswersAPolicyChangeWithWhatPolicySetsThen)
{
    gSteps = {
        [] {
            ExpectIdle();
            SetPolicy(HKEY_LOCAL_MACHINE, L"Taskbar_Percents", L"40");
            SetPolicy(HKEY_CURRENT_USER, L"StartMenu_Enable", L"False");
            BroadcastSettingChange(L"Policy");
        },
        [this] {
            ExpectIdle();
            // The start menu, switched off by policy, is left as it is.
            EXPECT_EQ(Look(tray), "alpha 102");
            EXPECT_EQ(Look(startMenu), "alpha 192");
            // Another setting's change, and one without a text, read nothing.
            SetPolicy(HKEY_LOCAL_MACHINE, L"Taskbar_Percents", L"20");
            BroadcastSettingChange(L"Environment");
            BroadcastSettingChange(nullptr);
        },
        [this] {
            ExpectIdle();
            EXPECT_EQ(Look(tray), "alpha 102");
            SetPolicy(HKEY_LOCAL_MACHINE, L"Keep_Enable", L"False");
            BroadcastSettingChange(L"policy");
        },
    };
    // Two at the start, the taskbar at the first change; the keeper, switched
    // off by policy at the last, ends without applying.
    EXPECT_EQ(RunDeriza(), 3);
    EXPECT_EQ(Keeper(), nullptr);
    EXPECT_EQ(Look(tray), "alpha 102");
}

TEST_F(KeeperTest, EndsOnItsCloseAtTheSessionsEndAndAtARestartThatFindsTheSwitchOff)
{
    const struct {
        const char* what;
        std::function<void(KeeperTest*)> end;
        const char* trayLook;  // of the taskbar there is at the end
    } cases[] = {
        {"WM_CLOSE", [](KeeperTest*) { CloseKeeper(); }, "alpha 179"},
        {"the session ends",
         [](KeeperTest*) {
             EXPECT_EQ(SendMessageW(Keeper(), WM_QUERYENDSESSION, 0, 0), TRUE);
             (void)SendMessageW(Keeper(), WM_ENDSESSION, TRUE, 0);
             sim::ClearCallLog();
         },
         "alpha 179"},
        {"a restart with the switch off",
         [](KeeperTest* test) {
             Store(L"Keep_Enable", L"False");
             test->RestartShell();
         },
         "opaque"},
        {"a restart with the switch emptied",
         [](KeeperTest* test) {
             sim::SetValue(HKEY_CURRENT_USER, kSettingsKey, L"Keep_Enable", REG_SZ, {0, 0});
             test->RestartShell();
         },
         "opaque"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        Prepare();
        gSteps = {[&] {
            ExpectIdle();
            c.end(this);
        }};
        EXPECT_EQ(RunDeriza(), 2);
        EXPECT_EQ(Keeper(), nullptr);
        EXPECT_EQ(Look(tray), c.trayLook);
        if (std::string(c.what) == "the session ends") {
            // Windows may end the process at any moment: nothing is waited for.
            for (const std::string& call : sim::CallLog()) {
                EXPECT_TRUE(call != "MsgWaitForMultipleObjects" &&
                            call != "WaitForSingleObject" && call != "Sleep")
                    << call;
            }
        }
    }
}

// The taskbar's change is held past the bound at the start and made while the
// keeper waits; the session then ends, where nothing is waited for any more.
// What counts is what the keeper counted while it waited, and a WM_CLOSE
// that comes after WM_ENDSESSION does not undo the session's end.
TEST_F(KeeperTest, ALateChangeCountsWhileItWaitsAndTheSessionsEndHoldsAgainstAClose)
{
    const struct {
        const char* what;
        DWORD hold;
        bool madeBeforeTheEnd;
        bool closeAfterTheEnd;
        int exitCode;
    } cases[] = {
        {"made while it waits", 1500, true, false, 2},
        {"still held at the session's end, then WM_CLOSE", 3000, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        Prepare();
        sim::BlockStyleChange(tray, c.hold);
        gSteps.clear();
        if (c.madeBeforeTheEnd) {
            gSteps.push_back([this] {
                EXPECT_TRUE(HelpersEndWithinBound()) << "the held change was not made";
                EXPECT_EQ(Look(tray), "alpha 179");
            });
        }
        gSteps.push_back([&c] {
            (void)SendMessageW(Keeper(), WM_ENDSESSION, TRUE, 0);
            if (c.closeAfterTheEnd)
                (void)SendMessageW(Keeper(), WM_CLOSE, 0, 0);
        });
        // The start menu at the start, and the taskbar once counted.
        EXPECT_EQ(RunDeriza(), c.exitCode);
        EXPECT_EQ(Keeper(), nullptr);
    }
}

TEST_F(KeeperTest, ASessionEndThatWasCancelledLeavesItRunning)
{
    gSteps = {
        [] { (void)SendMessageW(Keeper(), WM_ENDSESSION, FALSE, 0); },
        [] {
            ExpectIdle();
            CloseKeeper();
        },
    };
    EXPECT_EQ(RunDeriza(), 2);
}

// The start menu comes only after the applier's start, while the taskbar's
// thread does not answer for a while: each is tried every 500 ms until made,
// and the start menu, found at a later try, counts once, not again at each try
// after. The keeper then waits without a bound.
struct LateCase {
    const char* what;
    int startMenuAtPause;  // 0: never
    int trayAnswersAtPause;
    int exitCode;
};

const LateCase kLateCases[] = {
    {"the start menu at the second try, the taskbar at the fifth", 2, 5, 2},
    {"both at the third", 3, 3, 2},
    {"the start menu never: a minute of tries", 0, 4, 1},
    {nullptr, 0, 0, 0},
};

const LateCase* gLate = nullptr;
int gPauses = 0;
HWND gLateStartMenu = nullptr;
HWND gHungTray = nullptr;

void PlayLateShell(DWORD)
{
    ++gPauses;
    if (gPauses == gLate->startMenuAtPause) {
        gLateStartMenu = sim::CreateTopLevel(L"DV2ControlHost");
        sim::OwnByProgramThread(gLateStartMenu, 1, 1);
    }
    if (gPauses == gLate->trayAnswersAtPause)
        sim::StopThreadOf(gHungTray, 0, false);
}

TEST_F(KeeperTest, TargetsNotMadeAreTriedUntilMadeAndCountOnce)
{
    for (const LateCase* c = kLateCases; c->what != nullptr; ++c) {
        SCOPED_TRACE(c->what);
        Renew();
        Prepare();
        (void)DestroyWindow(startMenu);
        sim::StopThreadOf(tray, INFINITE, true);
        gLate = c;
        gPauses = 0;
        gLateStartMenu = nullptr;
        gHungTray = tray;
        sim::OnSleep(PlayLateShell);
        gSteps = {[] {
            ExpectIdle();
            CloseKeeper();
        }};
        sim::ClearCallLog();
        EXPECT_EQ(RunDeriza(), c->exitCode);
        EXPECT_EQ(Look(tray), "alpha 179");
        if (gLateStartMenu != nullptr) {
            EXPECT_EQ(Look(gLateStartMenu), "alpha 192");
        }
        const int lastPause = c->startMenuAtPause > c->trayAnswersAtPause ? c->startMenuAtPause
                                                                           : c->trayAnswersAtPause;
        if (c->startMenuAtPause != 0) {
            EXPECT_EQ(gPauses, lastPause) << "tried on after both were made";
        } else {
            EXPECT_GT(gPauses, 100) << "the start menu was not looked for for a minute";
        }
    }
}

TEST_F(KeeperTest, AStartMenuMadeAfterTheBroadcastIsFound)
{
    // The pause is compared whole: the time the broadcast's answer takes
    // would shorten it now and then.
    sim::StopRealClock();
    gSteps = {
        [this] {
            (void)DestroyWindow(tray);
            (void)DestroyWindow(startMenu);
            tray = sim::CreateTopLevel(L"Shell_TrayWnd");
            EXPECT_TRUE(sim::Broadcast(TaskbarCreated()));
            EXPECT_EQ(sim::RunningTimers(), 0) << "the broadcast was answered inside its message";
        },
        [] {
            ExpectIdle();
            EXPECT_EQ(Look(FindWindowW(L"DV2ControlHost", nullptr)), "alpha 192");
            EXPECT_EQ(sim::Sleeps(), std::vector<DWORD>{500});
            CloseKeeper();
        },
    };
    sim::OnSleep([](DWORD) {
        // The new shell's start menu, one pause after its broadcast.
        if (FindWindowW(L"DV2ControlHost", nullptr) == nullptr)
            (void)sim::CreateTopLevel(L"DV2ControlHost");
    });
    // Two at the start, the new taskbar at the broadcast and its start menu later.
    EXPECT_EQ(RunDeriza(), 4);
    EXPECT_EQ(Look(tray), "alpha 179");
}

TEST_F(KeeperTest, OneKeeperPerSessionAndNoneWithTheSwitchOff)
{
    const struct {
        const char* what;
        LPCWSTR keep;
        int heldElsewhere;  // 0: not; 1: by this user; 2: by another user
        bool keeps;
    } cases[] = {
        {"another keeper of this user runs", L"True", 1, false},
        {"another user's keeper runs in this session", L"True", 2, false},
        {"the switch off", L"False", 0, false},
        {"the switch never stored", nullptr, 0, false},
        {"the switch in small letters, and no other keeper", L"true", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Renew();
        Prepare(c.keep);
        if (c.heldElsewhere != 0)
            sim::HoldMutexElsewhere(kKeeperObject, c.heldElsewhere == 2);
        if (c.keeps)
            gSteps = {[] { CloseKeeper(); }};
        sim::ClearCallLog();
        EXPECT_EQ(RunDeriza(), 2);
        EXPECT_EQ(Look(tray), "alpha 179");
        EXPECT_EQ(CountCalls("CreateWindowExW"), c.keeps ? 1 : 0);
        EXPECT_EQ(CountCalls("CreateMutexW"), c.keeps || c.heldElsewhere != 0 ? 1 : 0);
    }
}

TEST_F(KeeperTest, ABroadcastThatComesWhileAChangeWaitsIsAnsweredAfterIt)
{
    sim::BlockStyleChange(tray, 3000);
    static std::atomic<bool> styleChangeStarted;
    styleChangeStarted = false;
    sim::OnCall([](const char* name) {
        if (std::string(name) == "SetWindowLongW")
            styleChangeStarted = true;
    });
    HWND newTray = nullptr;
    std::atomic<bool> served{false};
    std::atomic<int> changesWhenServed{-1};
    std::thread shell([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!styleChangeStarted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        newTray = sim::CreateTopLevel(L"Shell_TrayWnd");
        sim::OwnByProgramThread(newTray, 2, 0);
        served = sim::SendFromOtherThread(Keeper(), TaskbarCreated(), 0, 0);
        changesWhenServed = sim::LayeredCalls(newTray);
    });
    gSteps = {
        [&] {
            shell.join();
            EXPECT_TRUE(served) << "the keeper let no sent message in while it waited";
            EXPECT_EQ(changesWhenServed, 0) << "the broadcast was answered inside the change";
            EXPECT_EQ(Look(newTray), "alpha 179");
            CloseKeeper();
        },
    };
    // The held taskbar counts once its change is made; the start menu at the
    // start and again, and the new taskbar.
    EXPECT_EQ(RunDeriza(), 4);
    if (shell.joinable())
        shell.join();
}

// With the repeating all-windows pass, one loop serves both: the pause is a wait
// for messages, and a restart is answered at once, before the next pass.
KeeperTest* gTest = nullptr;
int gPassPauses = 0;
std::atomic<int> gTrayLayeredCallsAtSecondPass{-1};

void PlayRestartInPause(DWORD)
{
    ++gPassPauses;
    if (gPassPauses == 1) {
        gTest->RestartShell();
    } else if (gPassPauses == 2) {
        BYTE alpha = 0;
        EXPECT_FALSE(sim::LayeredAlpha(Keeper(), &alpha)) << "the pass changed the keeper";
        CloseKeeper();
    }
}

// A policy change in a pause: the passes go on with the policy's percent, and
// end where policy switches them off, while the keeper stays. A pause may be
// waited in several parts; the passes made tell which pause it is.
int gPolicyChanges = 0;

void PlayPolicyChangeInPause(DWORD)
{
    const int passes = KeeperTest::CountCalls("EnumWindows");
    if (passes == 1 && gPolicyChanges == 0) {
        ++gPolicyChanges;
        SetPolicy(HKEY_CURRENT_USER, L"General_Percents", L"60");
        BroadcastSettingChange(L"Policy");
    } else if (passes == 2 && gPolicyChanges == 1) {
        ++gPolicyChanges;
        SetPolicy(HKEY_LOCAL_MACHINE, L"General_Enable", L"False");
        BroadcastSettingChange(L"Policy");
    } else if (passes > 2) {
        ADD_FAILURE() << "the passes went on after policy switched them off";
        CloseKeeper();
    }
}

TEST_F(KeeperTest, APolicyChangeGivesTheRepeatingPassItsValuesFromTheNextPass)
{
    const HWND ordinary = CreateLeftover(L"Notepad");
    Store(L"General_Enable", L"True");
    Store(L"General_Rate", L"5");
    Store(L"General_Percents", L"40");
    gPolicyChanges = 0;
    sim::OnSleep(PlayPolicyChangeInPause);
    gSteps = {[this, ordinary] {
        ExpectIdle();
        EXPECT_EQ(CountCalls("EnumWindows"), 2) << "a pass after the switch went off";
        EXPECT_EQ(Look(ordinary), "alpha 153");
        CloseKeeper();
    }};
    sim::ClearCallLog();
    // Two at the start, the ordinary window in each pass, the two targets
    // again at both changes, and the passes, which policy ended, once.
    EXPECT_EQ(RunDeriza(), 9);
    EXPECT_EQ(gPolicyChanges, 2);
}

void NoteTrayAtSecondPass(const char* name)
{
    if (std::string(name) == "EnumWindows" && KeeperTest::CountCalls("EnumWindows") == 2)
        gTrayLayeredCallsAtSecondPass = sim::LayeredCalls(gTest->tray);
}

TEST_F(KeeperTest, WithTheRepeatingPassARestartIsAnsweredInThePause)
{
    const HWND ordinary = CreateLeftover(L"Notepad");
    Store(L"General_Enable", L"True");
    Store(L"General_Rate", L"5");
    Store(L"General_Percents", L"40");
    gTest = this;
    gPassPauses = 0;
    gTrayLayeredCallsAtSecondPass = -1;
    sim::OnSleep(PlayRestartInPause);
    sim::OnCall(NoteTrayAtSecondPass);
    sim::ClearCallLog();
    // Two at the start, the ordinary window in two passes, two at the restart,
    // one for the pass.
    EXPECT_EQ(RunDeriza(), 7);
    EXPECT_EQ(gPassPauses, 2);
    EXPECT_EQ(gTrayLayeredCallsAtSecondPass, 1) << "answered only at the next pass";
    EXPECT_EQ(Look(tray), "alpha 179");
    EXPECT_EQ(CountCalls("Sleep"), 0);
    EXPECT_EQ(Look(ordinary), "alpha 102");
}

}  // namespace
