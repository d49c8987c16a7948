// The three switches and the two commits: the record, the store and the dialog in step.
#include "dialog_fixture.h"

#include "opacity.h"
#include "resource.h"
#include "store.h"

#include <vector>

namespace {

using Switch = bool (*)(bool toggle);
using Commit = bool (*)(bool fromSlider);

struct SwitchCase {
    const char* what;
    Switch apply;
    std::uint8_t SettingsState::*flag;
    LPCWSTR valueName;
    int checkBox;
    std::vector<int> dependents;
    bool dependentsEnabledWhenOn;
};

const SwitchCase kSwitches[] = {
    {"taskbar", SetTaskbarEnable, &SettingsState::taskbarEnabled, L"Taskbar_Enable",
     IDC_TASKBAR_ENABLE,
     {IDC_TASKBAR_LABEL, IDC_TASKBAR_SLIDER,
      IDC_TASKBAR_PERCENT},
     true},
    {"start menu", SetStartMenuEnable, &SettingsState::startMenuEnabled, L"StartMenu_Enable",
     IDC_STARTMENU_ENABLE,
     {IDC_STARTMENU_LABEL, IDC_STARTMENU_SLIDER,
      IDC_STARTMENU_PERCENT},
     true},
    {"real-time mode", SetRealTimeEnable, &SettingsState::realTimeEnabled, L"RealTime_Enable",
     IDC_REALTIME_ENABLE, {IDC_APPLY_NOW}, false},
    {"keeper", SetKeepEnable, &SettingsState::keepEnabled, L"Keep_Enable",
     IDC_KEEP_ENABLE, {}, true},
};

struct CommitTarget {
    const char* what;
    Commit apply;
    std::atomic<std::uint8_t> SettingsState::*percent;
    std::atomic<std::uint8_t> SettingsState::*pending;
    std::uint8_t SettingsState::*enabled;
    LPCWSTR valueName;
    int slider;
    int percentText;
};

const CommitTarget kTargets[] = {
    {"taskbar", CommitTaskbarPercent, &SettingsState::taskbarPercent,
     &SettingsState::taskbarPending, &SettingsState::taskbarEnabled, L"Taskbar_Percents",
     IDC_TASKBAR_SLIDER, IDC_TASKBAR_PERCENT},
    {"start menu", CommitStartMenuPercent, &SettingsState::startMenuPercent,
     &SettingsState::startMenuPending, &SettingsState::startMenuEnabled, L"StartMenu_Percents",
     IDC_STARTMENU_SLIDER, IDC_STARTMENU_PERCENT},
};

class SettingsStateTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        ASSERT_TRUE(Open());
    }

    // The cases name the controls by identifier, as the template does.
    HWND Control(int id) const
    {
        return GetDlgItem(dialog_, id);
    }

    HWND WindowOf(const CommitTarget& target) const
    {
        return target.apply == CommitTaskbarPercent ? taskbar_ : startMenu_;
    }

    void ExpectSwitchShown(const SwitchCase& s, bool on)
    {
        EXPECT_EQ(int(gSettings.*s.flag), on ? 1 : 0);
        EXPECT_EQ(Stored(s.valueName), on ? "True" : "False");
        EXPECT_EQ(Checked(Control(s.checkBox)), on);
        for (int dependent : s.dependents) {
            EXPECT_EQ(Enabled(Control(dependent)), on == s.dependentsEnabledWhenOn);
        }
    }

    // Every control of a switch set against its flag, and the stored value stale.
    void Unsettle(const SwitchCase& s, bool on)
    {
        Store(s.valueName, L"stale");
        (void)SendMessageW(Control(s.checkBox), BM_SETCHECK, on ? BST_UNCHECKED : BST_CHECKED, 0);
        for (int dependent : s.dependents)
            (void)EnableWindow(Control(dependent), on == s.dependentsEnabledWhenOn ? FALSE : TRUE);
    }
};

TEST_F(SettingsStateTest, ToggledTwiceASwitchReturnsToItsFlagAndWritesBothTexts)
{
    for (const SwitchCase& s : kSwitches) {
        SCOPED_TRACE(s.what);
        const bool first = (gSettings.*s.flag) != 0;
        EXPECT_TRUE(s.apply(true));
        ExpectSwitchShown(s, !first);
        EXPECT_TRUE(s.apply(true));
        ExpectSwitchShown(s, first);
    }
}

TEST_F(SettingsStateTest, UntoggledSwitchPushesTheFlagAsSetEvenWhenNothingChanged)
{
    for (const SwitchCase& s : kSwitches) {
        for (const bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << s.what << (on ? " on" : " off"));
            gSettings.*s.flag = on ? 1 : 0;
            Unsettle(s, on);
            EXPECT_TRUE(s.apply(false));
            ExpectSwitchShown(s, on);
        }
    }
}

TEST_F(SettingsStateTest, ClickedCheckBoxShowsTheFlagWhateverItsOwnMarkWas)
{
    for (const SwitchCase& s : kSwitches) {
        SCOPED_TRACE(s.what);
        const bool first = (gSettings.*s.flag) != 0;
        // The mark out of step with the flag: the box's own flip alone would show
        // the flag's old state.
        (void)SendMessageW(Control(s.checkBox), BM_SETCHECK, first ? BST_UNCHECKED : BST_CHECKED, 0);
        Click(Control(s.checkBox));
        ExpectSwitchShown(s, !first);
    }
}

TEST_F(SettingsStateTest, SwitchesNeitherApplyNorTouchThePendingFlags)
{
    gSettings.taskbarPending = 1;
    for (const SwitchCase& s : kSwitches) {
        EXPECT_TRUE(s.apply(true));
        EXPECT_TRUE(s.apply(true));
    }
    EXPECT_EQ(Byte(gSettings.taskbarPending), 1);
    EXPECT_EQ(Byte(gSettings.startMenuPending), 0);
    EXPECT_EQ(sim::LayeredCalls(taskbar_) + sim::LayeredCalls(startMenu_), 0);
    EXPECT_EQ(GetWindowLongW(taskbar_, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
}

struct CommitCase {
    const char* what;
    bool fromSlider;
    bool realTime;
    bool targetEnabled;
    bool windowPresent;
    bool result;
    bool pending;
    bool applied;
};

const CommitCase kCommitCases[] = {
    {"slider, real-time off", true, false, true, true, true, false, false},
    {"slider, real-time on", true, true, true, true, true, true, false},
    {"slider, real-time on, target off", true, true, false, true, true, true, false},
    {"slider, real-time on, no window", true, true, true, false, true, true, false},
    {"slider, real-time off, no window", true, false, true, false, true, false, false},
    {"button, real-time off", false, false, true, true, true, false, true},
    {"button, real-time on", false, true, true, true, true, false, true},
    {"button, target off", false, false, false, true, true, false, true},
    {"button, no window", false, false, true, false, false, false, false},
};

TEST_F(SettingsStateTest, CommitStoresAndShowsThenAppliesOrLeavesItToTheWorker)
{
    for (const CommitTarget& target : kTargets) {
        for (const CommitCase& c : kCommitCases) {
            SCOPED_TRACE(testing::Message() << target.what << ": " << c.what);
            ASSERT_TRUE(Reopen());
            HWND window = WindowOf(target);
            if (!c.windowPresent) {
                ASSERT_TRUE(DestroyWindow(window));
            }
            gSettings.realTimeEnabled = c.realTime ? 1 : 0;
            gSettings.*target.enabled = c.targetEnabled ? 1 : 0;
            (void)SendMessageW(Control(target.slider), TBM_SETPOS, TRUE, 40);

            EXPECT_EQ(target.apply(c.fromSlider), c.result);
            EXPECT_EQ(Byte(gSettings.*target.percent), 40);
            EXPECT_EQ(Stored(target.valueName), "40");
            EXPECT_EQ(Text(Control(target.percentText)), "40%");
            EXPECT_EQ(Byte(gSettings.*target.pending), c.pending ? 1 : 0);
            if (c.windowPresent) {
                EXPECT_EQ(Alpha(window), c.applied ? 102 : -1);
            }
        }
    }
}

TEST_F(SettingsStateTest, CommitAlreadyPendingIsSimplySetAgain)
{
    gSettings.realTimeEnabled = 1;
    gSettings.taskbarPending = 1;
    Slide(gControls.taskbarSlider, 12);
    EXPECT_EQ(Byte(gSettings.taskbarPending), 1);
    EXPECT_EQ(Byte(gSettings.taskbarPercent), 12);
}

TEST_F(SettingsStateTest, EndsOfTheSliderAreStoredShownAndApplied)
{
    const struct {
        int position;
        const char* stored;
        const char* shown;
        int alpha;
    } cases[] = {
        {0, "0", "0%", 0},
        {1, "1", "1%", 3},
        {99, "99", "99%", 253},
        {100, "100", "100%", -1},
    };
    for (const CommitTarget& target : kTargets) {
        // Layered first, so that 100 must take the style away again.
        ASSERT_TRUE(ApplyOpacityToClass(
            target.apply == CommitTaskbarPercent ? L"Shell_TrayWnd" : L"DV2ControlHost", 50));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << target.what << " at " << c.position);
            (void)SendMessageW(Control(target.slider), TBM_SETPOS, TRUE, c.position);
            EXPECT_TRUE(target.apply(false));
            EXPECT_EQ(Stored(target.valueName), c.stored);
            EXPECT_EQ(Text(Control(target.percentText)), c.shown);
            EXPECT_EQ(Alpha(WindowOf(target)), c.alpha);
        }
        EXPECT_EQ(GetWindowLongW(WindowOf(target), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    }
}

TEST_F(SettingsStateTest, RefusedStoreLeavesEveryOperationSucceedingAndTheDialogInStep)
{
    sim::RefuseWrites(HKEY_CURRENT_USER);
    for (const SwitchCase& s : kSwitches) {
        SCOPED_TRACE(s.what);
        const bool first = (gSettings.*s.flag) != 0;
        const std::string storedBefore = Stored(s.valueName);
        EXPECT_TRUE(s.apply(true));
        EXPECT_EQ(int(gSettings.*s.flag), first ? 0 : 1);
        EXPECT_EQ(Checked(Control(s.checkBox)), !first);
        for (int dependent : s.dependents) {
            EXPECT_EQ(Enabled(Control(dependent)), !first == s.dependentsEnabledWhenOn);
        }
        EXPECT_EQ(Stored(s.valueName), storedBefore);
    }
    for (const CommitTarget& target : kTargets) {
        SCOPED_TRACE(target.what);
        (void)SendMessageW(Control(target.slider), TBM_SETPOS, TRUE, 33);
        EXPECT_TRUE(target.apply(false));
        EXPECT_EQ(Byte(gSettings.*target.percent), 33);
        EXPECT_EQ(Text(Control(target.percentText)), "33%");
        EXPECT_EQ(Alpha(WindowOf(target)), 85);
    }
    EXPECT_EQ(Stored(L"Taskbar_Percents"), "70");
}

TEST_F(SettingsStateTest, FailedTextBufferEndsTheCommitWithFalseAfterTheRecord)
{
    gSettings.realTimeEnabled = 1;
    for (const CommitTarget& target : kTargets) {
        for (const bool fromSlider : {true, false}) {
            SCOPED_TRACE(testing::Message() << target.what << (fromSlider ? ", slider" : ", button"));
            const std::string storedBefore = Stored(target.valueName);
            const std::string shownBefore = Text(Control(target.percentText));
            (void)SendMessageW(Control(target.slider), TBM_SETPOS, TRUE, 21);
            sim::FailAllocation(1);
            EXPECT_FALSE(target.apply(fromSlider));
            EXPECT_EQ(Byte(gSettings.*target.percent), 21);
            EXPECT_EQ(Stored(target.valueName), storedBefore);
            EXPECT_EQ(Text(Control(target.percentText)), shownBefore);
            EXPECT_EQ(Byte(gSettings.*target.pending), 0);
            EXPECT_EQ(Alpha(WindowOf(target)), -1);
        }
    }
}

}  // namespace
