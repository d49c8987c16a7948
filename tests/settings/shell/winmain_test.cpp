// WinMain: the order of the start, its refusals, the product record and the end.
#include "main_dialog.h"
#include "resource.h"
#include "store.h"
#include "system_version.h"
#include "target_names.h"
#include "ui_language.h"
#include "window_changes.h"

#include "sim.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const char kStartError[] = "Haze Overdeck 启动出错！";
// The refusal shown when the major version is not 5.
const char kVersionError[] = "请在 Windows 5.x 下运行 Haze Overdeck！";

bool gDialogWasVisible = false;
std::string gGroupText;
HWND gClosedDialog = nullptr;

// Plays the user who closes the dialog once the message loop waits.
void CloseTheDialog()
{
    const HWND dialog = FindWindowW(L"#32770", nullptr);
    gClosedDialog = dialog;
    gDialogWasVisible = IsWindowVisible(dialog) != FALSE;
    WCHAR text[64] = {};
    (void)GetWindowTextW(GetDlgItem(dialog, IDC_SETTINGS_GROUP), text, 64);
    gGroupText = sim::Narrow(text);
    (void)PostMessageW(dialog, WM_CLOSE, 0, 0);
}

// Fresh() sets the scene, a test may then change it, and Run() plays WinMain from start to end on
// the test's own thread. A hook that the message loop calls when it has nothing to do acts as the
// user. Without one that closes the dialog, Run() would not return.
class WinMainTest : public testing::Test {
protected:
    void SetUp() override { Fresh(); }

    // A fresh system with the dialog's template, closed by the user once shown.
    // missingId: a control the template lacks; -1: no template at all.
    static void Fresh(int missingId = 0)
    {
        // The reset comes first, since the template and the hook set below belong to the new
        // system. Tests that change the version, the language or the hook must do so after
        // Fresh(), which puts all three back.
        sim::Reset();
        // The worker really sleeps, so that it does not spin while the loop runs.
        sim::RealSleep(true);
        gSystemVersion = SystemVersion{5, 1};
        gEnglishTexts = false;
        gDialogWasVisible = false;
        gGroupText.clear();
        // With 0 the template is complete, as no control has that id.
        if (missingId >= 0)
            RegisterMainDialog(missingId);
        sim::OnIdleMessageLoop(CloseTheDialog);
    }
    void TearDown() override
    {
        // These globals belong to the program and outlive the test, so they are put back for
        // whatever runs next.
        gSystemVersion = SystemVersion{5, 1};
        gEnglishTexts = false;
    }

    // WinMain's exit code, once it is checked that no thread of the program runs
    // on and that every value it wrote is REG_SZ text with one terminator.
    static int Run(int showCommand = SW_SHOWNORMAL)
    {
        // WinMain takes a pointer to writable text, so this is an array and not a string literal.
        char commandLine[] = "";
        const int exitCode = WinMain(reinterpret_cast<HINSTANCE>(0x00400000), nullptr,
                                     commandLine, showCommand);
        EXPECT_EQ(sim::RunningThreads(), 0) << "a thread of the program runs on after WinMain";
        EXPECT_EQ(sim::MalformedWrites(), std::vector<std::string>())
            << "a value was written that is not REG_SZ text with one terminator";
        return exitCode;
    }

    // The calls of the user-interface thread: the worker's Sleep calls left out.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls = sim::CallLog();
        // The worker sleeps on its own clock, so its entries would fall at unpredictable places in
        // the log.
        calls.erase(std::remove(calls.begin(), calls.end(), "Sleep"), calls.end());
        return calls;
    }

    static bool Called(const char* name)
    {
        // Works on the filtered list, so asking for "Sleep" gives false even when the worker has
        // slept.
        const std::vector<std::string> calls = Calls();
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }

    static std::string Machine(LPCWSTR key, LPCWSTR name)
    {
        std::u16string text;
        // The marker keeps a value that does not exist apart from one that is stored empty.
        return sim::GetString(HKEY_LOCAL_MACHINE, key, name, &text) ? sim::Narrow(text)
                                                                      : "<absent>";
    }

    static void ExpectOneBox(const char* text, const char* caption = "错误")
    {
        const std::vector<sim::MessageBoxCall> boxes = sim::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // WinMain's own boxes have no owner. A box from the dialog's initialisation has the dialog
        // as owner and would fail here.
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(sim::Narrow(boxes[0].text), text);
        EXPECT_EQ(sim::Narrow(boxes[0].caption), caption);
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
};

// True when `expected` appears in `calls` in this order, other calls between.
bool InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& expected)
{
    // Taking the earliest match for each name is enough: it leaves the longest rest for the names
    // that follow.
    auto at = calls.begin();
    for (const std::string& name : expected) {
        at = std::find(at, calls.end(), name);
        if (at == calls.end())
            return false;
        // Steps past the match, so a name listed twice needs two calls. For the calls A, B the
        // list A, A gives false, while A, B gives true. An empty list is always in order.
        ++at;
    }
    return true;
}

TEST_F(WinMainTest, RunsTheStartInOrderAndEndsWhenTheDialogCloses)
{
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    EXPECT_TRUE(gDialogWasVisible);
    const std::vector<std::string> calls = Calls();
    // The three RegSetValueExW calls are the product record's folder, product id and build
    // version. The second GetMessageW is the one that meets the quit request after the dialog is
    // destroyed.
    EXPECT_TRUE(InOrder(calls, {"RegSetValueExW", "RegSetValueExW", "RegSetValueExW",
                                "InitCommonControlsEx", "InitCommonControlsEx",
                                "CreateDialogParamW", "ShowWindow", "UpdateWindow",
                                "CreateThread", "GetMessageW", "IsDialogMessageW",
                                "DispatchMessageW", "DestroyWindow", "GetMessageW",
                                "WaitForSingleObject"}));
    // InOrder lets extra calls pass, so the exact numbers are checked separately.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "InitCommonControlsEx"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateThread"), 1);
    // The dialog is gone and the message loop has drained the queue.
    EXPECT_FALSE(IsWindow(FindWindowW(L"#32770", nullptr)));
}

TEST_F(WinMainTest, OpensTheTemplateOfTheProgramsLanguage)
{
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(gGroupText, "设置");
    Fresh();
    sim::SetLanguages(0x0409, 0x0409);  // English (United States)
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    EXPECT_EQ(gGroupText, "Settings");
}

TEST_F(WinMainTest, ShowsTheDialogWithTheShowCommandItWasGiven)
{
    EXPECT_EQ(Run(SW_HIDE), 0);
    // The dialog exists and is closed as usual. It is only never made visible.
    EXPECT_FALSE(gDialogWasVisible);
}

// Plays the user at the keyboard: at each wait of the message loop the next
// step, which posts keys to a control as the system posts them to the control
// that has the focus; once the steps are done, the close button.
std::vector<std::function<void()>> gSteps;
std::size_t gStepsTaken = 0;
bool gClosedByTheButton = false;

void TakeTheNextStep()
{
    // One step for each wait: the loop handles what a step posted before the next step runs.
    if (gStepsTaken < gSteps.size()) {
        gSteps[gStepsTaken++]();
        return;
    }
    // The fallback ends the loop when the steps did not close the dialog, so a failing test does
    // not hang. The flag tells the two endings apart.
    gClosedByTheButton = true;
    CloseTheDialog();
}

HWND Control(int id)
{
    // Looked up anew at each use, since a new dialog is made in each round of a test.
    return GetDlgItem(FindWindowW(L"#32770", nullptr), id);
}

void PressKey(int focusId, WPARAM key)
{
    (void)PostMessageW(Control(focusId), WM_KEYDOWN, key, 0);
}

std::string StoredSetting(LPCWSTR name)
{
    std::u16string text;
    // The user's counterpart of Machine(), reading the settings key under HKEY_CURRENT_USER.
    return sim::GetString(HKEY_CURRENT_USER, kSettingsKey, name, &text) ? sim::Narrow(text)
                                                                         : "<absent>";
}

void PlayKeys(std::vector<std::function<void()>> steps)
{
    gSteps = std::move(steps);
    gStepsTaken = 0;
    gClosedByTheButton = false;
    // Replaces the hook that Fresh() installed, so PlayKeys must come after Fresh() and before
    // Run().
    sim::OnIdleMessageLoop(TakeTheNextStep);
}

TEST_F(WinMainTest, EscClosesTheDialogAsItsCloseButtonDoesAlsoInARealTimeDrag)
{
    for (const bool dragging : {false, true}) {
        SCOPED_TRACE(dragging ? "in a real-time drag" : "at rest");
        Fresh();
        PlayKeys({[dragging] {
            // Real-time mode is switched on, the thumb is moved to 40 and reported as still
            // moving. No TB_ENDTRACK follows, so the drag is open when Esc arrives.
            if (dragging) {
                (void)SendMessageW(Control(IDC_REALTIME_ENABLE), BM_CLICK, 0, 0);
                (void)SendMessageW(Control(IDC_TASKBAR_SLIDER), TBM_SETPOS, TRUE, 40);
                (void)SendMessageW(FindWindowW(L"#32770", nullptr), WM_HSCROLL, TB_THUMBTRACK,
                                   reinterpret_cast<LPARAM>(Control(IDC_TASKBAR_SLIDER)));
            }
            PressKey(IDC_TASKBAR_SLIDER, VK_ESCAPE);
        }});
        EXPECT_EQ(Run(), 0);
        EXPECT_FALSE(gClosedByTheButton) << "Esc left the dialog open";
        EXPECT_TRUE(InOrder(Calls(), {"IsDialogMessageW", "DestroyWindow", "GetMessageW",
                                      "WaitForSingleObject"}));
        EXPECT_FALSE(IsWindow(FindWindowW(L"#32770", nullptr)));
        // The position reached in the open drag, 40, must be in the store after the close. At rest
        // the value stays at the loading's default of 70.
        EXPECT_EQ(StoredSetting(L"Taskbar_Percents"), dragging ? "40" : "70");
    }
}

TEST_F(WinMainTest, EnterPressesAFocusedPushButtonAndElsewhereChangesNothing)
{
    const struct {
        int focusId;
        bool presses;
    } cases[] = {
        {IDC_TASKBAR_ENABLE, false},  {IDC_STARTMENU_ENABLE, false}, {IDC_REALTIME_ENABLE, false},
        {IDC_AUTOSTART_ENABLE, false}, {IDC_KEEP_ENABLE, false},     {IDC_TASKBAR_SLIDER, false},
        {IDC_RECOMMENDED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focusId);
        Fresh();
        // Created after Fresh(), whose reset would drop it. The button needs a taskbar window to
        // act on.
        const HWND taskbar = sim::CreateTopLevel(L"Shell_TrayWnd");
        bool openAfterTheKey = false;
        std::vector<std::string> callsAfterTheKey;
        // The steps hold references to this round's variables, so they may run only inside this
        // round's Run().
        PlayKeys({[&c] {
                      sim::ClearCallLog();
                      PressKey(c.focusId, VK_RETURN);
                  },
                  [&] {
                      openAfterTheKey = IsWindow(FindWindowW(L"#32770", nullptr)) != FALSE;
                      // The log is copied before the dialog is closed, so the DestroyWindow of the
                      // normal end does not count as an effect of the key.
                      callsAfterTheKey = sim::CallLog();
                      CloseTheDialog();
                  }});
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(openAfterTheKey);
        // Shows that the key really reached the loop. Without this, a key that got lost would pass
        // as one that changes nothing.
        EXPECT_TRUE(InOrder(callsAfterTheKey, {"PostMessageW", "IsDialogMessageW"}));
        if (c.presses) {
            BYTE alpha = 0;
            EXPECT_TRUE(sim::LayeredAlpha(taskbar, &alpha));
            // 70 % of 255 is 178.5, which is rounded up to 179.
            EXPECT_EQ(alpha, 179);
            continue;
        }
        EXPECT_EQ(sim::LayeredCalls(taskbar), 0);
        for (const char* call : {"RegSetValueExW", "RegDeleteValueW", "SetWindowTextW",
                                 "EnableWindow", "DestroyWindow"}) {
            EXPECT_EQ(std::count(callsAfterTheKey.begin(), callsAfterTheKey.end(), call), 0)
                << call;
        }
        // Both values are the loading's defaults. Had Enter clicked the focused check box, as
        // Space would, its value would have turned over.
        EXPECT_EQ(StoredSetting(L"Taskbar_Enable"), "True");
        EXPECT_EQ(StoredSetting(L"RealTime_Enable"), "False");
    }
}

TEST_F(WinMainTest, ADestroyedDialogIsOfferedNoMessage)
{
    // A key that was queued for a control before the dialog went.
    PlayKeys({[] {
        (void)PostMessageW(FindWindowW(L"#32770", nullptr), WM_CLOSE, 0, 0);
        // The close is ahead of the key in the queue, so the dialog is already destroyed when the
        // loop takes the key out.
        PressKey(IDC_TASKBAR_SLIDER, VK_ESCAPE);
    }});
    EXPECT_EQ(Run(), 0);
    std::vector<std::string> calls = Calls();
    const auto destroyed = std::find(calls.begin(), calls.end(), "DestroyWindow");
    ASSERT_NE(destroyed, calls.end());
    // Counted from the destruction on, because the close message itself may properly be offered to
    // the dialog before it. The late key still takes the ordinary way through the loop.
    EXPECT_EQ(std::count(destroyed, calls.end(), "IsDialogMessageW"), 0);
    EXPECT_TRUE(InOrder(std::vector<std::string>(destroyed, calls.end()),
                        {"GetMessageW", "TranslateMessage", "DispatchMessageW"}));
}

TEST_F(WinMainTest, RefusesEverySystemButVersion5)
{
    // Holds the nearest major versions on both sides, 4 and 6, and 0.0.
    const SystemVersion versions[] = {{4, 0}, {4, 10}, {6, 0}, {6, 1}, {10, 0}, {0, 0}};
    for (const SystemVersion& version : versions) {
        SCOPED_TRACE(std::to_string(version.major) + "." + std::to_string(version.minor));
        Fresh();
        gSystemVersion = version;
        EXPECT_EQ(Run(), 0);
        ExpectOneBox(kVersionError);
        // A refused start must leave no trace in the registry. The simulated store starts without
        // a Software key, so one that exists would come from this run.
        EXPECT_FALSE(sim::KeyExists(HKEY_LOCAL_MACHINE, L"Software"));
        EXPECT_FALSE(sim::KeyExists(HKEY_CURRENT_USER, L"Software"));
        EXPECT_FALSE(Called("InitCommonControlsEx"));
        EXPECT_FALSE(Called("CreateDialogParamW"));
        EXPECT_FALSE(Called("CreateThread"));
    }
}

TEST_F(WinMainTest, WritesTheProductRecordForTheProgramFilesFolder)
{
    const struct {
        LPCWSTR program;
        const char* folder;
    } cases[] = {
        {L"C:\\Tools\\Mistvane.exe", "C:\\Tools\\"},
        {L"C:\\Mistvane.exe", "C:\\"},
        {L"E:\\Program Files\\Haze\\Mistvane.exe", "E:\\Program Files\\Haze\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Fresh();
        sim::SetModuleFileName(c.program);
        // Started through a shortcut whose "Start in" is another folder.
        sim::SetCurrentDirectory(L"E:\\Shortcut\\Start In");
        EXPECT_EQ(Run(), 0);
        // The value is named after the product id and holds the path up to and including its last
        // backslash. C:\Tools\Mistvane.exe gives C:\Tools\, and a program in the root gives C:\.
        // The current directory must not show up here.
        EXPECT_EQ(Machine(kMakerKey, L"KQRX-0001-0002"), c.folder);
        EXPECT_EQ(Machine(kSettingsKey, L"ProductID"), "KQRX-0001-0002");
        EXPECT_EQ(Machine(kSettingsKey, L"BuildVersion"), "1.0.00.0242");
    }
}

TEST_F(WinMainTest, WithoutAWorkingFolderTheRecordLacksOnlyTheFolder)
{
    // 521 characters: one more than the folder's buffer takes with the terminator.
    sim::SetModuleFileName(reinterpret_cast<LPCWSTR>(
        (u"C:\\" + std::u16string(505, u'x') + u"\\Mistvane.exe").c_str()));
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    // The value is left out, not written with a shortened path. The other two do not depend on the
    // folder and are written as usual.
    EXPECT_EQ(Machine(kMakerKey, L"KQRX-0001-0002"), "<absent>");
    EXPECT_EQ(Machine(kSettingsKey, L"ProductID"), "KQRX-0001-0002");
    EXPECT_EQ(Machine(kSettingsKey, L"BuildVersion"), "1.0.00.0242");
}

TEST_F(WinMainTest, ALimitedUserStillGetsTheDialog)
{
    // Stands for an account that may not write to the machine's part of the registry. The failed
    // record is passed over without a box, and dialog and worker start as usual.
    sim::RefuseWrites(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    EXPECT_TRUE(gDialogWasVisible);
    EXPECT_FALSE(sim::KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Tembrolite"));
    EXPECT_TRUE(Called("CreateThread"));
}

TEST_F(WinMainTest, WithoutAWorkerTheDialogRunsAndTheEndWaitsForNone)
{
    sim::FailCall("CreateThread");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    EXPECT_TRUE(gDialogWasVisible);
    EXPECT_TRUE(InOrder(Calls(), {"CreateThread", "GetMessageW", "DispatchMessageW",
                                  "DestroyWindow", "GetMessageW"}));
    // With no thread there is no handle, so the end must neither wait on one nor close one.
    EXPECT_FALSE(Called("WaitForSingleObject"));
    EXPECT_FALSE(Called("CloseHandle"));
}

// A worker that does not stop in time: its first call of the stand-in holds it
// until the case lets it go, or a minute at most. The user closes the dialog
// only once the worker is held.
std::mutex gHoldLock;
// gHoldLock guards gWorkerHeld and gWorkerLetGo, and each change that the other thread waits for
// is announced here. gUiThread needs no lock, as it is set before the worker exists.
std::condition_variable gHoldChanged;
DWORD gUiThread = 0;
bool gWorkerHeld = false;
bool gWorkerLetGo = false;

void HoldTheWorker(const char*)
{
    // The hook is called on whichever thread makes a call. The user-interface thread has to pass,
    // or it would hold itself and never reach the close.
    if (GetCurrentThreadId() == gUiThread)
        return;
    std::unique_lock<std::mutex> lock(gHoldLock);
    // Once let go, the worker passes through all its later calls without stopping.
    if (gWorkerLetGo)
        return;
    gWorkerHeld = true;
    gHoldChanged.notify_all();
    (void)gHoldChanged.wait_for(lock, std::chrono::minutes(1), [] { return gWorkerLetGo; });
    gWorkerHeld = false;
    // Also set when the minute ran out, so that the next call does not hold the worker for another
    // minute.
    gWorkerLetGo = true;
}

void CloseTheDialogOnceTheWorkerIsHeld()
{
    {
        // The block gives the lock back before the dialog is closed. If the worker is not held
        // within a minute the dialog is closed all the same, and the check of heldAtTheEnd then
        // fails.
        std::unique_lock<std::mutex> lock(gHoldLock);
        (void)gHoldChanged.wait_for(lock, std::chrono::minutes(1), [] { return gWorkerHeld; });
    }
    CloseTheDialog();
}

TEST_F(WinMainTest, TheEndWaitsABoundedTimeForAWorkerThatDoesNotStop)
{
    // Must be set before the hook is installed, since the hook compares each calling thread with
    // it.
    gUiThread = GetCurrentThreadId();
    gWorkerHeld = false;
    gWorkerLetGo = false;
    sim::OnCall(HoldTheWorker);
    sim::OnIdleMessageLoop(CloseTheDialogOnceTheWorkerIsHeld);
    char commandLine[] = "";
    // Called directly and not through Run(), which demands that no thread is left. Here the worker
    // is meant to be still running.
    EXPECT_EQ(WinMain(reinterpret_cast<HINSTANCE>(0x00400000), nullptr, commandLine,
                      SW_SHOWNORMAL),
              0);
    bool heldAtTheEnd = false;
    {
        std::lock_guard<std::mutex> lock(gHoldLock);
        // Read before letting go, and under the lock. True means that WinMain returned while the
        // worker was stuck, so its wait had a limit shorter than the hook's minute.
        heldAtTheEnd = gWorkerHeld;
        gWorkerLetGo = true;
    }
    gHoldChanged.notify_all();
    sim::OnCall(nullptr);
    EXPECT_TRUE(heldAtTheEnd) << "the end waited for the worker until it was let go";
    // Let go, the worker ends on the stop request that it finds.
    EXPECT_TRUE(EndHelpersWithinBound());
}

// The object through which a later start of the same user in the same session
// finds the open dialog, for the stand-in's user, and for another.
const WCHAR kClaim[] = L"Local\\HazeOverdeckSettings-S-1-5-21-1004336348-1177238915-682003330-1003";
const WCHAR kOtherUsersClaim[] =
    L"Local\\HazeOverdeckSettings-S-1-5-21-1004336348-1177238915-682003330-1004";

std::vector<BYTE> HandleBytes(HWND hwnd)
{
    std::vector<BYTE> bytes(sizeof hwnd);
    std::memcpy(bytes.data(), &hwnd, sizeof hwnd);
    return bytes;
}

TEST_F(WinMainTest, ASecondStartBringsTheOpenDialogToTheFrontAndWritesNothing)
{
    const struct {
        const char* what;
        bool published;  // false: the first dialog is still being made
        bool minimised;
    } cases[] = {
        {"the first dialog minimised", true, true},
        {"the first dialog behind another window", true, false},
        {"the first dialog still being made", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const HWND first = sim::CreateTopLevel(L"#32770");
        sim::OwnByOtherProgram(first);
        (void)ShowWindow(first, c.minimised ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
        sim::ShareMemoryElsewhere(kClaim, HandleBytes(c.published ? first : nullptr), false);
        sim::ClearCallLog();
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(sim::MessageBoxes().empty());
        EXPECT_EQ(sim::ForegroundWindow(), c.published ? first : nullptr);
        EXPECT_FALSE(IsIconic(first));
        EXPECT_EQ(Called("ShowWindow"), c.published) << "the dialog found is restored";
        // Nothing written, no dialog, no worker: the start ends at the claim.
        EXPECT_FALSE(sim::KeyExists(HKEY_LOCAL_MACHINE, L"Software"));
        EXPECT_FALSE(sim::KeyExists(HKEY_CURRENT_USER, L"Software"));
        for (const char* call : {"RegCreateKeyExW", "InitCommonControlsEx", "CreateDialogParamW",
                                 "CreateThread"})
            EXPECT_FALSE(Called(call)) << call;
        EXPECT_EQ(sim::LiveLocalBlocks(), 0);
        EXPECT_EQ(sim::LiveHeapBlocks(), 0);
    }
}

// Plays the user who closes the dialog once the message loop waits, after a
// look at the claim.
bool gClaimHeld = false;
std::vector<BYTE> gClaimBytes;

void LookAtTheClaimThenClose()
{
    gClaimHeld = sim::SharedMemoryOf(kClaim, &gClaimBytes);
    CloseTheDialog();
}

TEST_F(WinMainTest, TheOpenDialogIsFoundByItsUsersNameUntilItCloses)
{
    const struct {
        const char* what;
        std::function<void(HWND other)> before;
        bool claims;  // false: no object, and every start opens a dialog
    } cases[] = {
        {"nothing else", [](HWND) {}, true},
        {"another user's dialog in this session",
         [](HWND other) { sim::ShareMemoryElsewhere(kOtherUsersClaim, HandleBytes(other), false); },
         true},
        {"this user's name taken by an object of another user",
         [](HWND) { sim::ShareMemoryElsewhere(kClaim, {}, true); }, false},
        {"no token", [](HWND) { sim::FailCall("OpenProcessToken"); }, false},
        {"no SID as text", [](HWND) { sim::FailCall("ConvertSidToStringSidW"); }, false},
        {"no memory to share", [](HWND) { sim::FailCall("MapViewOfFile"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const HWND other = sim::CreateTopLevel(L"#32770");
        sim::OwnByOtherProgram(other);
        c.before(other);
        sim::OnIdleMessageLoop(LookAtTheClaimThenClose);
        gClaimHeld = false;
        gClaimBytes.clear();
        EXPECT_EQ(Run(), 0);
        EXPECT_TRUE(gDialogWasVisible);
        EXPECT_NE(sim::ForegroundWindow(), other);
        EXPECT_EQ(gClaimHeld, c.claims);
        if (c.claims) {
            // The dialog itself, newer than the other window.
            EXPECT_EQ(gClaimBytes, HandleBytes(gClosedDialog));
        }
        std::vector<BYTE> after;
        EXPECT_FALSE(sim::SharedMemoryOf(kClaim, &after)) << "the claim outlived the start";
        EXPECT_EQ(sim::LiveLocalBlocks(), 0);
    }
}

TEST_F(WinMainTest, StartErrorsShowOneBoxAndStartNoWorker)
{
    const struct {
        const char* name;
        bool withTemplate;
        const char* failingCall;
        // The number of calls that succeed before the failing one. With 1 the first
        // InitCommonControlsEx passes and the second fails.
        int skip;
    } cases[] = {
        {"second InitCommonControlsEx fails", true, "InitCommonControlsEx", 1},
        {"both InitCommonControlsEx fail", true, "InitCommonControlsEx", 0},
        {"the template cannot be loaded", false, nullptr, 0},
        {"the dialog cannot be created", true, "CreateDialogParamW", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.withTemplate ? 0 : -1);
        if (c.failingCall != nullptr)
            sim::FailCall(c.failingCall, c.skip);
        // A failed start gives exit code 0 too, so only the box tells it from a normal run.
        EXPECT_EQ(Run(), 0);
        ExpectOneBox(kStartError);
        EXPECT_FALSE(Called("ShowWindow"));
        EXPECT_FALSE(Called("CreateThread"));
        EXPECT_FALSE(Called("GetMessageW"));
        // The record comes before the controls are registered.
        EXPECT_EQ(Machine(kSettingsKey, L"ProductID"), "KQRX-0001-0002");
    }
}

TEST_F(WinMainTest, AQuitPostedByTheInitialisationEndsTheLoopAfterTheDialogIsShown)
{
    Fresh(IDC_RESTORE_ALL);  // the initialisation reports it and posts quit
    EXPECT_EQ(Run(), 0);
    // ExpectOneBox does not fit, because it demands a box without an owner.
    const std::vector<sim::MessageBoxCall> boxes = sim::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(sim::Narrow(boxes[0].text), kStartError);
    EXPECT_NE(boxes[0].owner, nullptr);  // the dialog owns the initialisation's box
    EXPECT_TRUE(InOrder(Calls(), {"MessageBoxW", "PostQuitMessage", "ShowWindow", "UpdateWindow",
                                  "CreateThread", "GetMessageW", "WaitForSingleObject"}));
    // GetMessageW returns 0 for the waiting quit request, so the body of the loop never runs and
    // the hook is not needed to close the dialog.
    EXPECT_FALSE(Called("DispatchMessageW"));
}

// Plays the shell that starts again once the message loop waits: a new taskbar,
// then its broadcast, which reaches the dialog through the queue. Then the user
// closes the dialog.
HWND gNewTaskbar = nullptr;

void RestartTheShellThenClose()
{
    // The handle doubles as the memory of the hook: null at the first wait, which restarts the
    // shell, and set at the second, which closes the dialog.
    if (gNewTaskbar != nullptr) {
        CloseTheDialog();
        return;
    }
    (void)DestroyWindow(FindWindowW(L"Shell_TrayWnd", nullptr));
    // The old taskbar is destroyed first, so that a search by class name can find only the new
    // one.
    gNewTaskbar = sim::CreateTopLevel(L"Shell_TrayWnd");
    (void)PostMessageW(FindWindowW(L"#32770", nullptr), RegisterWindowMessageW(L"TaskbarCreated"),
                       0, 0);
}

TEST_F(WinMainTest, RegistersTheShellsMessageOnceBeforeTheDialogAndAnswersItInTheLoop)
{
    (void)sim::CreateTopLevel(L"Shell_TrayWnd");
    // Cleared before the run, since a handle left from an earlier run would make the hook close
    // the dialog at once.
    gNewTaskbar = nullptr;
    sim::OnIdleMessageLoop(RestartTheShellThenClose);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    std::vector<std::string> calls = Calls();
    // The hook's own registration comes after the loop has started.
    calls.erase(std::find(calls.begin(), calls.end(), "GetMessageW"), calls.end());
    // The same name always gives the same message number, so the hook's registration matches the
    // program's. The log is cut at the first GetMessageW, which leaves the program's own call to
    // be counted.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "RegisterWindowMessageW"), 1);
    EXPECT_TRUE(InOrder(calls, {"InitCommonControlsEx", "RegisterWindowMessageW",
                                "CreateDialogParamW"}));
    // The loading's defaults: the taskbar on at 70 %.
    BYTE alpha = 0;
    // The new window was made during the loop, so its alpha cannot come from the start of the
    // program.
    ASSERT_TRUE(sim::LayeredAlpha(gNewTaskbar, &alpha));
    EXPECT_EQ(alpha, 179);
}

TEST_F(WinMainTest, EveryBoxIsEnglishWhereTheTextsAreEnglish)
{
    const struct {
        const char* name;
        SystemVersion version;
        int missingId;  // as Fresh takes it
        const char* text;
    } cases[] = {
        {"the version refusal", {6, 0}, 0,
         "Haze Overdeck runs on Windows 2000, XP and Server 2003 only."},
        {"no template", {5, 1}, -1, "Haze Overdeck could not start."},
        {"a control missing", {5, 1}, IDC_APPLY_NOW, "Haze Overdeck could not start."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(c.missingId);
        sim::SetLanguages(0x0409, 0x0409);  // English (United States)
        gSystemVersion = c.version;
        EXPECT_EQ(Run(), 0);
        const std::vector<sim::MessageBoxCall> boxes = sim::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(sim::Narrow(boxes[0].text), c.text);
        EXPECT_EQ(sim::Narrow(boxes[0].caption), "Error");
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    }
}

}  // namespace
