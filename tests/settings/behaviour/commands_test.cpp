// The routing of WM_COMMAND and WM_HSCROLL, and the four commands.
#include "dialog_fixture.h"

#include "autostart_entry.h"
#include "commands.h"
#include "ignored_commands.h"
#include "keeper_window.h"
#include "long_directory.h"
#include "opacity.h"
#include "resource.h"
#include "settings_dialog.h"
#include "store.h"
#include "system_version.h"
#include "target_names.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// The dialog is open before a test body runs. Tests that need other settings at loading time use
// Reopen with a function that prepares the store, the version or the files first; the others work
// on the dialog opened here.
class CommandsTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to use
        // handles of a dialog that did not open.
        ASSERT_TRUE(Open());
    }
};

bool Called(const char* name)
{
    // The log is held in one named vector, because begin and end must come from the same
    // container. The names are compared whole, and what is found goes back to the last
    // ClearCallLog, so a test clears the log just before the step it judges.
    const std::vector<std::string> log = sim::CallLog();
    return std::find(log.begin(), log.end(), name) != log.end();
}

TEST_F(CommandsTest, CommandOfAControlThatTakesNoneChangesNothing)
{
    // An empty log is the strictest form of "changes nothing": it rules out a store write and a
    // window change alike, without a check per setting.
    for (const int id : kIgnoredCommandIds) {
        SCOPED_TRACE(id);
        sim::ClearCallLog();
        EXPECT_EQ(SettingsDialogProc(dialog_, WM_COMMAND, MAKEWPARAM(id, 0), 0), FALSE);
        // Here the high word, where the notification code travels, holds the id of a control that
        // does have a command. Routing that looked at the whole wParam or at the wrong half would
        // toggle the taskbar switch; the low word alone must decide.
        EXPECT_EQ(SettingsDialogProc(dialog_, WM_COMMAND, MAKEWPARAM(id, IDC_TASKBAR_ENABLE), 0),
                  FALSE);
        EXPECT_TRUE(sim::CallLog().empty());
    }
}

LRESULT CALLBACK KeeperStandIn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The default handling is enough for the window to be created and destroyed. A WM_CLOSE posted
    // to it does not arrive here during the test, since PostedTo takes the message off the queue
    // without dispatching it.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The message that the dialog posted, or WM_NULL.
UINT PostedTo(HWND hwnd)
{
    MSG message = {};
    // The null filter takes the thread's next message whichever window it is for, and removes it,
    // so one call uses up one message. The next check then starts without it, and a message posted
    // to a wrong window is noticed as well.
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        return WM_NULL;
    // With no keeper, hwnd is null. A post to a null window becomes a message of the thread with a
    // null hwnd on Windows, so it would match here and be returned, and the expected WM_NULL would
    // fail.
    return message.hwnd == hwnd ? message.message : WM_NULL;
}

// The window of a keeper that runs in the session, its class registered anew
// on the fresh system of each case.
HWND StartKeeperStandIn()
{
    WNDCLASSW keeperClass = {};
    keeperClass.lpfnWndProc = KeeperStandIn;
    keeperClass.lpszClassName = kKeeperClass;
    (void)RegisterClassW(&keeperClass);
    return CreateWindowExW(0, kKeeperClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                           nullptr);
}

TEST_F(CommandsTest, TheKeepersSwitchStoresAtOnceAndSwitchedOffClosesTheKeeper)
{
    for (const bool keeperRuns : {true, false}) {
        SCOPED_TRACE(keeperRuns ? "a keeper runs" : "no keeper");
        const HWND keeper = keeperRuns ? StartKeeperStandIn() : nullptr;
        ASSERT_NE(keeper == nullptr, keeperRuns);
        ASSERT_TRUE(Checked(gControls.keepEnable));
        sim::ClearCallLog();
        Click(gControls.keepEnable);
        EXPECT_EQ(Stored(L"Keep_Enable"), "False");
        EXPECT_FALSE(Checked(gControls.keepEnable));
        EXPECT_EQ(PostedTo(keeper), keeperRuns ? static_cast<UINT>(WM_CLOSE) : WM_NULL);
        Click(gControls.keepEnable);
        EXPECT_EQ(Stored(L"Keep_Enable"), "True");
        EXPECT_TRUE(Checked(gControls.keepEnable));
        EXPECT_EQ(PostedTo(keeper), WM_NULL) << "switched on, the keeper was told";
        // A switch of the next log-on: no window changes now.
        EXPECT_FALSE(Called("SetWindowLongW"));
        EXPECT_EQ(Alpha(taskbar_) + Alpha(startMenu_), -2);
        if (keeper != nullptr)
            (void)DestroyWindow(keeper);
    }
}

TEST_F(CommandsTest, CommandReachesItsOperationWhateverTheNotification)
{
    // The expected alphas are percentages of 255 rounded up: 70 percent is 178.5 and gives 179,
    // and 75 percent is 191.25 and gives 192, where rounding to the nearest would give 191.
    const struct {
        int id;
        std::function<void()> prepare;
        std::function<bool()> done;
    } cases[] = {
        {IDC_TASKBAR_ENABLE, [] {}, [] { return Stored(L"Taskbar_Enable") == "False"; }},
        {IDC_STARTMENU_ENABLE, [] {}, [] { return Stored(L"StartMenu_Enable") == "False"; }},
        {IDC_REALTIME_ENABLE, [] {}, [] { return Stored(L"RealTime_Enable") == "True"; }},
        {IDC_KEEP_ENABLE, [] {}, [] { return Stored(L"Keep_Enable") == "False"; }},
        {IDC_AUTOSTART_ENABLE, [] {},
         [] { return AutoStartEntry() == "\"C:\\Tools\\Deriza.exe\""; }},
        {IDC_APPLY_NOW, [] {}, [this] { return Alpha(taskbar_) == 179 && Alpha(startMenu_) == 192; }},
        {IDC_RECOMMENDED, [] { Store(L"Taskbar_Percents", L"10"); },
         [this] { return Stored(L"Taskbar_Percents") == "70" && Alpha(taskbar_) == 179; }},
        {IDC_RESTORE_ALL, [] {},
         [] { return Stored(L"Taskbar_Percents") == "100" && Stored(L"Taskbar_Enable") == "False"; }},
    };
    for (const auto& c : cases) {
        // The values reach from 0, which is BN_CLICKED, to the largest a WORD can hold. A handler
        // that filtered by notification would leave done() false for some of them.
        for (const WORD notification : {0, 1, 5, 0xFFFF}) {
            SCOPED_TRACE(testing::Message() << c.id << " with notification " << notification);
            // Without a fresh dialog the second notification would flip a switch back:
            // Taskbar_Enable would go from False to True again and done() would fail although the
            // command had arrived.
            ASSERT_TRUE(Reopen(c.prepare));
            EXPECT_EQ(Command(c.id, notification), TRUE);
            EXPECT_TRUE(c.done());
        }
    }
}

// A key or a click on the channel sends its own step code before TB_ENDTRACK;
// each commits as a drag's TB_THUMBTRACK does, so that a held key moves the
// window in real time. TB_THUMBPOSITION, where a drag was let go, and codes
// that no trackbar sends commit nothing.
TEST_F(CommandsTest, EveryStepAndEndOfTrackFromASliderCommits)
{
    // In real-time mode a commit stores the position and marks its target as pending. The pending
    // flags checked below depend on this; the windows themselves stay untouched in this test.
    gSettings.realTimeEnabled = 1;
    struct Sender {
        const char* what;
        // A pointer to member names the control, not its handle, so the table can also say "no
        // control" with null. The handle is looked up in gControls when the message is sent.
        HWND ControlHandles::*field;  // null: no control
        LPCWSTR valueName;
    };
    const Sender senders[] = {
        {"taskbar slider", &ControlHandles::taskbarSlider, L"Taskbar_Percents"},
        {"start-menu slider", &ControlHandles::startMenuSlider, L"StartMenu_Percents"},
        {"a check box", &ControlHandles::taskbarEnable, nullptr},
        {"no control", nullptr, nullptr},
    };
    const WORD codes[] = {
        TB_LINEUP, TB_LINEDOWN, TB_PAGEUP,   TB_PAGEDOWN,     TB_THUMBPOSITION, TB_THUMBTRACK,
        TB_TOP,    TB_BOTTOM,   TB_ENDTRACK, TB_ENDTRACK + 1, 0xFFFF};
    for (const Sender& sender : senders) {
        for (const WORD code : codes) {
            SCOPED_TRACE(testing::Message() << sender.what << ", code " << code);
            // The stored texts and the pending flags are set back before each code. Otherwise the
            // commit of one code would still be visible in the next round and pass for a commit of
            // its own.
            Store(L"Taskbar_Percents", L"stale");
            Store(L"StartMenu_Percents", L"stale");
            gSettings.taskbarPending = 0;
            gSettings.startMenuPending = 0;
            (void)SendMessageW(gControls.taskbarSlider, TBM_SETPOS, TRUE, 33);
            (void)SendMessageW(gControls.startMenuSlider, TBM_SETPOS, TRUE, 44);
            // The null member pointer has to be caught before it is used, because applying it to
            // gControls is undefined. The message then carries a null lParam, as a scroll message
            // that comes from no control does.
            const HWND from = sender.field != nullptr ? gControls.*sender.field : nullptr;
            // The position carried with the code is not the slider's: it must not count.
            EXPECT_EQ(SendMessageW(dialog_, WM_HSCROLL, MAKEWPARAM(code, 99),
                                   reinterpret_cast<LPARAM>(from)),
                      TRUE);

            // The step codes run from TB_LINEUP, 0, to TB_ENDTRACK, 8. Leaving out
            // TB_THUMBPOSITION, 4, eight of the eleven codes in the table commit; 9 and 0xFFFF lie
            // above the range. The check box and the null sender have no value name and so commit
            // nothing whatever the code.
            const bool commits = sender.valueName != nullptr && code <= TB_ENDTRACK &&
                                 code != TB_THUMBPOSITION;
            const bool taskbar = commits && sender.field == &ControlHandles::taskbarSlider;
            // Only the two sliders have a value name, so a commit that is not the taskbar's is the
            // start menu's. The different positions 33 and 44 show whether a slider was read for
            // the wrong target, and 99 would show that the position in the message was used.
            const bool startMenu = commits && !taskbar;
            EXPECT_EQ(Stored(L"Taskbar_Percents"), taskbar ? "33" : "stale");
            EXPECT_EQ(Stored(L"StartMenu_Percents"), startMenu ? "44" : "stale");
            EXPECT_EQ(Byte(gSettings.taskbarPending), taskbar ? 1 : 0);
            EXPECT_EQ(Byte(gSettings.startMenuPending), startMenu ? 1 : 0);
        }
    }
    // Checked once after 44 rounds, four senders with eleven codes each: the commits left pending
    // flags behind and made no change to either window.
    EXPECT_EQ(sim::LayeredCalls(taskbar_) + sim::LayeredCalls(startMenu_), 0);
}

TEST_F(CommandsTest, ApplyNowAppliesEachTargetThatIsOnAndTriesBoth)
{
    // The result is true when each target that is switched on has its window. With both off it is
    // true even without windows, since nothing was asked for. "Both on, no taskbar" gives false,
    // yet the start menu must still be changed: the first failure does not end the command.
    const struct {
        const char* what;
        bool taskbarOn;
        bool startMenuOn;
        bool taskbarThere;
        bool startMenuThere;
        bool result;
    } cases[] = {
        {"both off", false, false, true, true, true},
        {"both off, no windows", false, false, false, false, true},
        {"taskbar on", true, false, true, true, true},
        {"taskbar on, no taskbar", true, false, false, true, false},
        {"start menu on", false, true, true, true, true},
        {"start menu on, no start menu", false, true, true, false, false},
        {"both on", true, true, true, true, true},
        {"both on, no taskbar", true, true, false, true, false},
        {"both on, no start menu", true, true, true, false, false},
        {"both on, no windows", true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([&] {
            Store(L"Taskbar_Percents", L"40");
            Store(L"StartMenu_Percents", L"60");
            Store(L"Taskbar_Enable", c.taskbarOn ? L"True" : L"False");
            Store(L"StartMenu_Enable", c.startMenuOn ? L"True" : L"False");
        }));
        // The windows go after the loading, so the dialog opens in the same surroundings in each
        // case and just the command meets the missing window.
        if (!c.taskbarThere) {
            ASSERT_TRUE(DestroyWindow(taskbar_));
        }
        if (!c.startMenuThere) {
            ASSERT_TRUE(DestroyWindow(startMenu_));
        }
        // Loading and preparing use the registry and the controls too; their calls must not count
        // against the checks at the end of the round.
        sim::ClearCallLog();

        EXPECT_EQ(ApplyNow(), c.result);
        if (c.taskbarThere) {
            // 40 percent of 255 is 102, and 60 percent, for the start menu, is 153. A target that
            // is off stays at -1, so the command neither applies its percentage nor makes it
            // layered.
            EXPECT_EQ(Alpha(taskbar_), c.taskbarOn ? 102 : -1);
        }
        if (c.startMenuThere) {
            EXPECT_EQ(Alpha(startMenu_), c.startMenuOn ? 153 : -1);
        }
        // Nothing is stored and no control changes.
        for (const char* call : {"RegCreateKeyExW", "RegDeleteValueW", "SetWindowTextW",
                                 "EnableWindow", "ShowWindow"})
            EXPECT_FALSE(Called(call)) << call;
    }
}

TEST_F(CommandsTest, ApplyNowLeavesASwitchedOffTargetAsItIs)
{
    // The taskbar first gets an alpha that neither its setting nor a reset would give: 30 percent
    // of 255 is 76.5, rounded up to 77. Finding 77 after ApplyNow shows that a switched-off target
    // is skipped, not made opaque; the start menu goes to its 75 percent, 192.
    ASSERT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 30));
    Click(gControls.taskbarEnable);
    ASSERT_EQ(gSettings.taskbarEnabled, 0);
    EXPECT_TRUE(ApplyNow());
    EXPECT_EQ(Alpha(taskbar_), 77);
    EXPECT_EQ(Alpha(startMenu_), 192);
}

// What a command leaves of one target; alpha -1: not layered.
struct TargetSet {
    // Expected both in the settings and as the slider's position. The stored text is the bare
    // number, while the text on show has the percent sign.
    int percent;
    const char* stored;
    const char* shown;
    int alpha;
};

struct BothTargetsCase {
    const char* what;
    bool (*command)();
    // Index 0 is the taskbar and index 1 the start menu, in the same order as kViews. The tests
    // pair the two arrays by index, so a change of order has to be made in both.
    TargetSet target[2];
    bool on;
};

const BothTargetsCase kBothTargets[] = {
    {"recommended", ApplyRecommended, {{70, "70", "70%", 179}, {75, "75", "75%", 192}}, true},
    {"restore all", RestoreAll, {{100, "100", "100%", -1}, {100, "100", "100%", -1}}, false},
};

// One set of checks serves both targets through these pointers to members. They are resolved
// against gSettings and gControls at the moment of the check, so they stay valid when Reopen has
// replaced the handles. The percentage is atomic and the switch is a plain byte, hence the two
// pointer types.
struct TargetView {
    std::atomic<std::uint8_t> SettingsState::*percent;
    std::uint8_t SettingsState::*enabled;
    HWND ControlHandles::*checkBox;
    HWND ControlHandles::*slider;
    HWND ControlHandles::*percentText;
    HWND ControlHandles::*label;
    LPCWSTR percentValue;
    LPCWSTR enableValue;
};

const TargetView kViews[2] = {
    {&SettingsState::taskbarPercent, &SettingsState::taskbarEnabled,
     &ControlHandles::taskbarEnable, &ControlHandles::taskbarSlider,
     &ControlHandles::taskbarPercent, &ControlHandles::taskbarLabel,
     L"Taskbar_Percents", L"Taskbar_Enable"},
    {&SettingsState::startMenuPercent, &SettingsState::startMenuEnabled,
     &ControlHandles::startMenuEnable, &ControlHandles::startMenuSlider,
     &ControlHandles::startMenuPercent, &ControlHandles::startMenuLabel,
     L"StartMenu_Percents", L"StartMenu_Enable"},
};

// Compares the three places that have to agree: the settings in memory, the controls and the
// store. The window's alpha is left to the caller, because some tests run with the window gone or
// with a target that cannot be changed.
void ExpectTargetSetTo(const TargetView& view, const TargetSet& set, bool on)
{
    EXPECT_EQ(Byte(gSettings.*view.percent), set.percent);
    EXPECT_EQ(int(gSettings.*view.enabled), on ? 1 : 0);
    EXPECT_EQ(Position(gControls.*view.slider), set.percent);
    EXPECT_EQ(Text(gControls.*view.percentText), set.shown);
    EXPECT_EQ(Checked(gControls.*view.checkBox), on);
    EXPECT_EQ(Enabled(gControls.*view.label), on);
    EXPECT_EQ(Enabled(gControls.*view.slider), on);
    EXPECT_EQ(Stored(view.percentValue), set.stored);
    EXPECT_EQ(Stored(view.enableValue), on ? "True" : "False");
}

// From the opposite of what each command sets, in real-time mode, with the
// autostart entry present: both targets set, stored, shown and applied at once.
TEST_F(CommandsTest, RecommendedAndRestoreSetStoreShowAndApplyBothTargets)
{
    for (const BothTargetsCase& c : kBothTargets) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([&] {
            Store(L"Taskbar_Percents", L"10");
            Store(L"StartMenu_Percents", L"20");
            // Recommended starts with both targets off and restore with both on, so each switch
            // has to move; a command that left the switches alone would fail.
            Store(L"Taskbar_Enable", c.on ? L"False" : L"True");
            Store(L"StartMenu_Enable", c.on ? L"False" : L"True");
            Store(L"RealTime_Enable", L"True");
            sim::AddFile(L"C:\\Tools\\Deriza.exe");
            // No file is added at this path, and the entry is expected to end as the quoted path
            // of the applier in C:\Tools. An entry whose file exists keeps its path, as the cases
            // with D:\Other show further down.
            sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Old\\Deriza.exe");
        }));
        (void)ApplyOpacityToClass(L"Shell_TrayWnd", 10);
        (void)ApplyOpacityToClass(L"DV2ControlHost", 20);

        // Both windows were made layered just before, at 10 and 20 percent. The -1 expected after
        // restore therefore means that the layered style was taken away, not that it had never
        // been set.
        EXPECT_TRUE(c.command());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "taskbar" : "start menu");
            ExpectTargetSetTo(kViews[i], c.target[i], c.on);
        }
        EXPECT_EQ(Alpha(taskbar_), c.target[0].alpha);
        EXPECT_EQ(Alpha(startMenu_), c.target[1].alpha);
        // Real-time mode is on, so a commit alone would leave its flag set. Both flags at zero
        // together with the right alphas show that the command applied the values itself and left
        // nothing waiting.
        EXPECT_EQ(Byte(gSettings.taskbarPending) + Byte(gSettings.startMenuPending), 0);
        EXPECT_EQ(gSettings.realTimeEnabled, 1);
        EXPECT_EQ(Stored(L"RealTime_Enable"), "True");
        EXPECT_EQ(gSettings.autoStartEnabled, 1);
        EXPECT_EQ(AutoStartEntry(), "\"C:\\Tools\\Deriza.exe\"");
    }
}

TEST_F(CommandsTest, RecommendedAndRestoreTouchOnlyTheTaskbarOnWindowsTwoThousand)
{
    for (const BothTargetsCase& c : kBothTargets) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([] {
            // The version is set inside the preparation because the loading already depends on it:
            // it is the loading that switches the start menu off and hides its slider.
            gSystemVersion = SystemVersion{5, 0};
            Store(L"StartMenu_Percents", L"20");
        }));
        EXPECT_TRUE(c.command());
        ExpectTargetSetTo(kViews[0], c.target[0], c.on);
        EXPECT_EQ(Alpha(taskbar_), c.target[0].alpha);
        // The start menu as the loading left it.
        EXPECT_EQ(Byte(gSettings.startMenuPercent), 100);
        EXPECT_EQ(gSettings.startMenuEnabled, 0);
        // The stored 20 must survive although the setting in memory is 100: the command must not
        // write the value of a target that this system does not offer.
        EXPECT_EQ(Stored(L"StartMenu_Percents"), "20");
        EXPECT_EQ(Stored(L"StartMenu_Enable"), "False");
        EXPECT_FALSE(Checked(gControls.startMenuEnable));
        EXPECT_FALSE(Visible(gControls.startMenuSlider));
        // The extended style is compared whole, so an added WS_EX_LAYERED would show even if no
        // alpha had been set.
        EXPECT_EQ(GetWindowLongW(startMenu_, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    }
}

TEST_F(CommandsTest, RecommendedAndRestoreGoOnWithoutATaskbarWindow)
{
    for (const BothTargetsCase& c : kBothTargets) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen());
        ASSERT_TRUE(DestroyWindow(taskbar_));
        // Unlike ApplyNow, which returns false when the window of a switched-on target is missing,
        // these commands succeed: the new state is stored and shown, and the start menu still gets
        // its alpha.
        EXPECT_TRUE(c.command());
        ExpectTargetSetTo(kViews[0], c.target[0], c.on);
        ExpectTargetSetTo(kViews[1], c.target[1], c.on);
        EXPECT_EQ(Alpha(startMenu_), c.target[1].alpha);
    }
}

TEST_F(CommandsTest, RecommendedAndRestoreWithARefusingStoreStillShowTheNewState)
{
    for (const BothTargetsCase& c : kBothTargets) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([] { Store(L"Taskbar_Percents", L"10"); }));
        // Refused only after the loading, so the 10 is in the store and on show beforehand. The
        // command must then bring screen and window to the new state while the store keeps the old
        // text.
        sim::RefuseWrites(HKEY_CURRENT_USER);
        EXPECT_TRUE(c.command());
        EXPECT_EQ(Text(gControls.taskbarPercent), c.target[0].shown);
        EXPECT_EQ(Checked(gControls.startMenuEnable), c.on);
        EXPECT_EQ(Alpha(taskbar_), c.target[0].alpha);
        EXPECT_EQ(Stored(L"Taskbar_Percents"), "10");
    }
}

TEST_F(CommandsTest, FailedBufferInACommitIsTheCommitsOwnAndTheCommandGoesOn)
{
    for (const BothTargetsCase& c : kBothTargets) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([] { Store(L"Taskbar_Percents", L"10"); }));
        sim::FailAllocation(1);  // the taskbar commit's text buffer
        EXPECT_TRUE(c.command());
        // The value in memory is set before the commit needs its buffer, so it is new while the
        // store, the text and the window are still old. The switch is stored separately and still
        // goes through, and the start menu's commit, with memory again, is complete.
        EXPECT_EQ(Byte(gSettings.taskbarPercent), c.target[0].percent);
        EXPECT_EQ(Stored(L"Taskbar_Percents"), "10");
        EXPECT_EQ(Text(gControls.taskbarPercent), "10%");
        EXPECT_EQ(Alpha(taskbar_), -1);
        EXPECT_EQ(Stored(L"Taskbar_Enable"), c.on ? "True" : "False");
        ExpectTargetSetTo(kViews[1], c.target[1], c.on);
    }
}

TEST_F(CommandsTest, AutoStartClickedTwiceWritesTheQuotedEntryThenRemovesIt)
{
    // Plain, with spaces and brackets, outside ASCII, and a bare drive. The quotes keep a path
    // with spaces together as one program name when the entry is started, and "C:" must get
    // exactly one backslash before the file name.
    for (const auto& folder : {std::make_pair(u"C:\\Tools", "\"C:\\Tools\\Deriza.exe\""),
                               std::make_pair(u"C:\\Program Files\\Haze (x86)",
                                              "\"C:\\Program Files\\Haze (x86)\\Deriza.exe\""),
                               std::make_pair(u"C:\\雾台 测试", "\"C:\\雾台 测试\\Deriza.exe\""),
                               std::make_pair(u"C:", "\"C:\\Deriza.exe\"")}) {
        SCOPED_TRACE(folder.second);
        // Without the applier beside it the loading disables the box.
        ASSERT_TRUE(Reopen([&] {
            PlaceProgramIn(folder.first);
            sim::AddFile(Wide(std::u16string(folder.first) + u"\\Deriza.exe"));
            // Started from a folder that holds an applier of its own.
            sim::SetCurrentDirectory(L"E:\\Elsewhere");
            sim::AddFile(L"E:\\Elsewhere\\Deriza.exe");
        }));
        // Makes sure that the loading found the applier beside the program; with a disabled box
        // the click would prove nothing.
        ASSERT_TRUE(Enabled(gControls.autoStartEnable));
        Click(gControls.autoStartEnable);
        EXPECT_EQ(gSettings.autoStartEnabled, 1);
        EXPECT_TRUE(Checked(gControls.autoStartEnable));
        // The path must be the program's folder, not E:\Elsewhere, the current directory, although
        // an applier lies there too. The entry goes to the machine-wide key, and none is made for
        // the user alone.
        EXPECT_EQ(AutoStartEntry(), folder.second);
        EXPECT_EQ(UserAutoStartEntry(), kAbsent);

        Click(gControls.autoStartEnable);
        EXPECT_EQ(gSettings.autoStartEnabled, 0);
        EXPECT_FALSE(Checked(gControls.autoStartEnable));
        EXPECT_EQ(AutoStartEntry(), kAbsent);
    }
}

TEST_F(CommandsTest, AutoStartEndsAsTheEntriesAreWhateverTheClickAskedFor)
{
    const std::u16string longest = DirectoryOf(kLongestStartableDirectory);
    const std::string quoted = "\"C:\\Tools\\Deriza.exe\"";
    const struct {
        const char* what;
        std::function<void()> beforeLoading;
        std::function<void()> beforeClick;
        bool on;  // the flag and the mark afterwards
        std::string entryAfter;
        std::string userEntryAfter;
    } cases[] = {
        // A user without administrator rights.
        {"removal refused",
         [] {
             sim::AddFile(L"C:\\Tools\\Deriza.exe");
             sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Old\\Deriza.exe");
         },
         [] { sim::RefuseWrites(HKEY_LOCAL_MACHINE); }, true, quoted, kAbsent},
        {"write refused: this user's own entry", [] {},
         [] { sim::RefuseWrites(HKEY_LOCAL_MACHINE); }, true, kAbsent, quoted},
        {"write refused in both hives", [] {},
         [] {
             sim::RefuseWrites(HKEY_LOCAL_MACHINE);
             sim::RefuseWrites(HKEY_CURRENT_USER);
         },
         false, kAbsent, kAbsent},
        // A machine-wide entry serves this user too: the own one would start
        // the applier a second time.
        {"own entry made meanwhile", [] {},
         [] { sim::SetString(HKEY_CURRENT_USER, kRunKey, L"Mistvane", L"\"C:\\Tools\\Deriza.exe\""); },
         true, quoted, kAbsent},
        {"off: both entries go",
         [] {
             sim::AddFile(L"C:\\Tools\\Deriza.exe");
             sim::AddFile(L"D:\\Other\\Deriza.exe");
             sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Other\\Deriza.exe");
             sim::SetString(HKEY_CURRENT_USER, kRunKey, L"Mistvane", L"C:\\Tools\\Deriza.exe");
         },
         [] {}, false, kAbsent, kAbsent},
        {"off, removal refused: this user's own entry goes",
         [] {
             sim::AddFile(L"C:\\Tools\\Deriza.exe");
             sim::AddFile(L"D:\\Other\\Deriza.exe");
             sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Other\\Deriza.exe");
             sim::SetString(HKEY_CURRENT_USER, kRunKey, L"Mistvane", L"C:\\Tools\\Deriza.exe");
         },
         [] { sim::RefuseWrites(HKEY_LOCAL_MACHINE); }, true, "D:\\Other\\Deriza.exe", kAbsent},
        // Both only when the folder has changed since the loading, which checks it.
        {"no working folder", [] {}, [] { sim::FailCall("GetModuleFileNameW"); }, false, kAbsent,
         kAbsent},
        {"no working folder, entry made meanwhile", [] {},
         [] {
             sim::FailCall("GetModuleFileNameW");
             sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Old\\Deriza.exe");
         },
         true, "D:\\Old\\Deriza.exe", kAbsent},
        {"path of 260 characters", [] {},
         [] { PlaceProgramIn(DirectoryOf(kLongestStartableDirectory + 1)); }, false, kAbsent,
         kAbsent},
        {"path of 259 characters", [] {}, [&] { PlaceProgramIn(longest); }, true,
         "\"" + sim::Narrow(longest) + "\\Deriza.exe\"", kAbsent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen(c.beforeLoading));
        c.beforeClick();
        const bool wasOn = gSettings.autoStartEnabled != 0;
        ASSERT_EQ(Enabled(gControls.keepEnable), wasOn);
        const HWND keeper = StartKeeperStandIn();
        ASSERT_NE(keeper, nullptr);
        EXPECT_TRUE(ToggleAutoStart());
        EXPECT_EQ(gSettings.autoStartEnabled, c.on ? 1 : 0);
        EXPECT_EQ(Checked(gControls.autoStartEnable), c.on);
        EXPECT_EQ(AutoStartEntry(), c.entryAfter);
        EXPECT_EQ(UserAutoStartEntry(), c.userEntryAfter);
        EXPECT_EQ(Enabled(gControls.keepEnable), c.on);
        // Only a box that ends unticked closes the keeper; the switch stays.
        EXPECT_EQ(PostedTo(keeper), wasOn && !c.on ? static_cast<UINT>(WM_CLOSE) : WM_NULL);
        EXPECT_EQ(Stored(L"Keep_Enable"), "True");
        EXPECT_TRUE(Checked(gControls.keepEnable));
    }
}

TEST_F(CommandsTest, AutoStartFailedAllocations)
{
    // In turn: the working folder, the applier path, the quoted entry (for a
    // limited user, whose machine-wide write fails, a second one for this
    // user's own entry) and the read of the entries afterwards. The folder and
    // the read are the folder's and the store's own failures, answered as "no
    // folder" and "not there", after which the entries decide; the others end
    // the command with the click's state.
    const std::string quoted = "\"C:\\Tools\\Deriza.exe\"";
    // Example for the limited user: allocation 3 is the machine-wide entry's text and 4 the user's
    // own, and both end with false and the box on. Allocation 5 is the read afterwards: the user's
    // entry is already written, but it reads as "not there", so the command returns true with the
    // box off.
    const struct {
        int nth;
        bool limited;
        bool result;
        bool on;
        std::string entryAfter;
        std::string userEntryAfter;
    } cases[] = {
        {1, false, true, false, kAbsent, kAbsent},
        {2, false, false, true, kAbsent, kAbsent},
        {3, false, false, true, kAbsent, kAbsent},
        {4, false, true, false, quoted, kAbsent},
        {1, true, true, false, kAbsent, kAbsent},
        {2, true, false, true, kAbsent, kAbsent},
        {3, true, false, true, kAbsent, kAbsent},
        {4, true, false, true, kAbsent, kAbsent},
        {5, true, true, false, kAbsent, quoted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "allocation " << c.nth << (c.limited ? ", limited" : ""));
        ASSERT_TRUE(Reopen());
        if (c.limited)
            sim::RefuseWrites(HKEY_LOCAL_MACHINE);
        // Set after Reopen, so that the count starts with the click and not with the allocations
        // of the loading.
        sim::FailAllocation(c.nth);
        EXPECT_EQ(ToggleAutoStart(), c.result);
        EXPECT_EQ(gSettings.autoStartEnabled, c.on ? 1 : 0);
        EXPECT_EQ(Checked(gControls.autoStartEnable), c.on);
        EXPECT_EQ(AutoStartEntry(), c.entryAfter);
        EXPECT_EQ(UserAutoStartEntry(), c.userEntryAfter);
        // Takes back a failure that may not have been used up, which could otherwise strike the
        // Reopen of the next case.
        sim::FailAllocation(0);
    }
}

}  // namespace
