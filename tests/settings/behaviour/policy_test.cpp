// What an administrator's policy sets in the dialog: shown with policy's value
// and greyed, never written, left as it is by every click and button, read
// again at the policy client's broadcast; and Windows' own policy Run list,
// which ticks and greys the log-on box.
#include "dialog_fixture.h"

#include "commands.h"
#include "resource.h"
#include "target_names.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A value that a case puts in place: the hive's policy key (machine or user),
// or the user's own settings key.
enum class Where { MachinePolicy, UserPolicy, Own };

struct Seed {
    Where where;
    LPCWSTR name;
    LPCWSTR text;
};

using Seeds = std::vector<Seed>;

void Put(const Seeds& seeds)
{
    for (const Seed& seed : seeds) {
        if (seed.where == Where::Own)
            Store(seed.name, seed.text);
        else
            sim::SetString(seed.where == Where::MachinePolicy ? HKEY_LOCAL_MACHINE
                                                              : HKEY_CURRENT_USER,
                           kPolicyKey, seed.name, seed.text);
    }
}

void ClearPolicy()
{
    for (const PolicySetting& setting : kPolicySettings) {
        for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            DWORD type = REG_NONE;
            std::vector<BYTE> bytes;
            if (sim::GetValue(root, kPolicyKey, setting.valueName, &type, &bytes)) {
                HKEY key = nullptr;
                ASSERT_EQ(RegOpenKeyExW(root, kPolicyKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
                (void)RegDeleteValueW(key, setting.valueName);
                (void)RegCloseKey(key);
            }
        }
    }
}

// The user's own texts of the dialog's five values, as the store holds them.
std::vector<std::string> OwnValues()
{
    std::vector<std::string> own;
    for (LPCWSTR name : {L"Taskbar_Enable", L"Taskbar_Percents", L"StartMenu_Enable",
                         L"StartMenu_Percents", L"Keep_Enable"})
        own.push_back(Stored(name));
    return own;
}

// What the dialog shows of the five values, and which of their controls
// are greyed by policy.
struct Shown {
    bool taskbarOn;
    int taskbarPercent;
    bool startMenuOn;
    int startMenuPercent;
    bool keepOn;
};

void ExpectShown(const Shown& shown)
{
    EXPECT_EQ(gSettings.taskbarEnabled, shown.taskbarOn ? 1 : 0);
    EXPECT_EQ(Checked(gControls.taskbarEnable), shown.taskbarOn);
    EXPECT_EQ(Byte(gSettings.taskbarPercent), shown.taskbarPercent);
    EXPECT_EQ(Position(gControls.taskbarSlider), shown.taskbarPercent);
    EXPECT_EQ(Text(gControls.taskbarPercent), std::to_string(shown.taskbarPercent) + "%");
    EXPECT_EQ(gSettings.startMenuEnabled, shown.startMenuOn ? 1 : 0);
    EXPECT_EQ(Checked(gControls.startMenuEnable), shown.startMenuOn);
    EXPECT_EQ(Byte(gSettings.startMenuPercent), shown.startMenuPercent);
    EXPECT_EQ(Position(gControls.startMenuSlider), shown.startMenuPercent);
    EXPECT_EQ(gSettings.keepEnabled, shown.keepOn ? 1 : 0);
    EXPECT_EQ(Checked(gControls.keepEnable), shown.keepOn);
}

// Greyed: the switches' boxes where policy sets them; a slider, its label and
// its percentage where policy sets the percentage or the target is off.
void ExpectGreyed(const Shown& shown, const char* byPolicy)
{
    const std::string set = byPolicy;
    const auto has = [&](const char* code) { return set.find(code) != std::string::npos; };
    EXPECT_EQ(Enabled(gControls.taskbarEnable), !has("TE"));
    EXPECT_EQ(Enabled(gControls.startMenuEnable), !has("SE"));
    // The keep box also waits for the log-on box, which the cases tick.
    EXPECT_TRUE(Checked(gControls.autoStartEnable));
    EXPECT_EQ(Enabled(gControls.keepEnable), !has("KE"));
    for (HWND control : {gControls.taskbarLabel, gControls.taskbarSlider,
                         gControls.taskbarPercent})
        EXPECT_EQ(Enabled(control), shown.taskbarOn && !has("TP"));
    for (HWND control : {gControls.startMenuLabel, gControls.startMenuSlider,
                         gControls.startMenuPercent})
        EXPECT_EQ(Enabled(control), shown.startMenuOn && !has("SP"));
}

// The applier beside the program, started at log-on by the machine's entry.
void TickLogOn()
{
    PlaceProgramIn(u"C:\\Tools");
    sim::AddFile(L"C:\\Tools\\Deriza.exe");
    sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, kAutoStartValue, L"\"C:\\Tools\\Deriza.exe\"");
}

struct LoadCase {
    int line;
    Seeds seeds;
    Shown shown;
    const char* byPolicy;  // TE, TP, SE, SP, KE: the values that policy sets
    bool notice;           // of the administrator, at the dialog's foot
};

const LoadCase kLoadCases[] = {
    {__LINE__,
     {{Where::MachinePolicy, L"Taskbar_Enable", L"False"}, {Where::Own, L"Taskbar_Enable", L"True"},
      {Where::Own, L"Taskbar_Percents", L"40"}},
     {false, 40, true, 75, true}, "TE", true},
    {__LINE__,
     {{Where::UserPolicy, L"Taskbar_Percents", L"30"}, {Where::Own, L"Taskbar_Percents", L"abc"}},
     {true, 30, true, 75, true}, "TP", true},
    {__LINE__,
     {{Where::MachinePolicy, L"Taskbar_Percents", L"50"},
      {Where::UserPolicy, L"Taskbar_Percents", L"20"}},
     {true, 50, true, 75, true}, "TP", true},
    {__LINE__,
     {{Where::MachinePolicy, L"Taskbar_Percents", L"150"},
      {Where::UserPolicy, L"Taskbar_Percents", L"20"}},
     {true, 20, true, 75, true}, "TP", true},
    {__LINE__,
     {{Where::MachinePolicy, L"StartMenu_Enable", L"TRUE"},
      {Where::MachinePolicy, L"StartMenu_Percents", L"90"},
      {Where::Own, L"StartMenu_Enable", L"False"}, {Where::Own, L"StartMenu_Percents", L"10"}},
     {true, 70, true, 90, true}, "SE SP", true},
    {__LINE__, {{Where::MachinePolicy, L"Keep_Enable", L"false"}},
     {true, 70, true, 75, false}, "KE", true},
    // Texts that their kind does not take set nothing.
    {__LINE__,
     {{Where::UserPolicy, L"Keep_Enable", L"1"}, {Where::MachinePolicy, L"Taskbar_Enable", L""},
      {Where::Own, L"Keep_Enable", L"False"}},
     {true, 70, true, 75, false}, "", false},
    // Real-time mode is no policy; the all-windows values have no control.
    {__LINE__,
     {{Where::MachinePolicy, L"RealTime_Enable", L"True"},
      {Where::MachinePolicy, L"General_Enable", L"True"}},
     {true, 70, true, 75, true}, "", true},
};

class PolicyTest : public SettingsDialogTest {
public:
    // For the table of actions.
    using SettingsDialogTest::Click;
    using SettingsDialogTest::Slide;
};

TEST_F(PolicyTest, PolicysValuesAreShownGreyedAndTheUsersOwnStayAsTheyWere)
{
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        std::vector<std::string> own;
        ASSERT_TRUE(Reopen([&] {
            TickLogOn();
            Put(c.seeds);
            own = OwnValues();
        }));
        ExpectShown(c.shown);
        ExpectGreyed(c.shown, c.byPolicy);
        EXPECT_EQ(Visible(gControls.policyNotice), c.notice);
        EXPECT_EQ(gSettings.realTimeEnabled, 0);
        // A value that policy sets is neither written in its normal form nor
        // added where the user had none; the others are, as ever.
        const std::vector<std::string> after = OwnValues();
        const char* const codes[] = {"TE", "TP", "SE", "SP", "KE"};
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (std::string(c.byPolicy).find(codes[i]) != std::string::npos)
                EXPECT_EQ(after[i], own[i]) << codes[i];
            else
                EXPECT_NE(after[i], kAbsent) << codes[i];
        }
    }
}

// Policy sets the taskbar on at 40 and the keep switch off; the user's own
// values, which say otherwise, stay as they were through every control.
TEST_F(PolicyTest, NoClickSlideOrButtonChangesWhatPolicySets)
{
    const Seeds seeds = {{Where::MachinePolicy, L"Taskbar_Enable", L"True"},
                         {Where::MachinePolicy, L"Taskbar_Percents", L"40"},
                         {Where::UserPolicy, L"Keep_Enable", L"False"},
                         {Where::Own, L"Taskbar_Enable", L"False"},
                         {Where::Own, L"Taskbar_Percents", L"90"},
                         {Where::Own, L"Keep_Enable", L"True"}};
    const std::vector<std::function<void(PolicyTest*)>> actions = {
        [](PolicyTest* t) { t->Click(gControls.taskbarEnable); },
        [](PolicyTest* t) { t->Click(gControls.keepEnable); },
        [](PolicyTest* t) { t->Slide(gControls.taskbarSlider, 10); },
        [](PolicyTest* t) { t->Slide(gControls.taskbarSlider, 10, TB_ENDTRACK); },
        [](PolicyTest* t) { t->Click(gControls.applyNow); },
        [](PolicyTest* t) { t->Click(gControls.recommended); },
        [](PolicyTest* t) { t->Click(gControls.restoreAll); },
        [](PolicyTest* t) {
            t->Click(gControls.realTimeEnable);
            t->Slide(gControls.taskbarSlider, 5);
        },
    };
    for (std::size_t i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "action " << i);
        ASSERT_TRUE(Reopen([&] { Put(seeds); }));
        actions[i](this);
        EXPECT_EQ(gSettings.taskbarEnabled, 1);
        EXPECT_TRUE(Checked(gControls.taskbarEnable));
        EXPECT_EQ(Byte(gSettings.taskbarPercent), 40);
        EXPECT_EQ(Position(gControls.taskbarSlider), 40);
        EXPECT_EQ(Text(gControls.taskbarPercent), "40%");
        EXPECT_EQ(gSettings.keepEnabled, 0);
        EXPECT_FALSE(Checked(gControls.keepEnable));
        EXPECT_EQ(Stored(L"Taskbar_Enable"), "False");
        EXPECT_EQ(Stored(L"Taskbar_Percents"), "90");
        EXPECT_EQ(Stored(L"Keep_Enable"), "True");
        // Only policy's percentage ever reaches the taskbar.
        EXPECT_TRUE(Alpha(taskbar_) == -1 || Alpha(taskbar_) == 102) << Alpha(taskbar_);
    }
}

// Each button beside a target that policy sets: policy's values applied and
// kept, the user's own parts set and stored as ever, and a target that
// policy switches off left alone.
struct ButtonCase {
    int line;
    Seeds seeds;
    int button;
    int alpha;  // of the taskbar afterwards, -1 untouched
    bool on;
    int percent;
    const char* ownEnable;
    const char* ownPercent;
};

const Seeds kPolicyOnAt40 = {{Where::MachinePolicy, L"Taskbar_Enable", L"True"},
                             {Where::MachinePolicy, L"Taskbar_Percents", L"40"},
                             {Where::Own, L"Taskbar_Enable", L"False"},
                             {Where::Own, L"Taskbar_Percents", L"90"}};
const Seeds kPolicyOff = {{Where::UserPolicy, L"Taskbar_Enable", L"False"},
                          {Where::Own, L"Taskbar_Enable", L"True"},
                          {Where::Own, L"Taskbar_Percents", L"90"}};
const Seeds kPolicyPercent40 = {{Where::UserPolicy, L"Taskbar_Percents", L"40"},
                                {Where::Own, L"Taskbar_Enable", L"False"},
                                {Where::Own, L"Taskbar_Percents", L"90"}};

const ButtonCase kButtonCases[] = {
    {__LINE__, kPolicyOnAt40, IDC_APPLY_NOW, 102, true, 40, "False", "90"},
    {__LINE__, kPolicyOnAt40, IDC_RECOMMENDED, 102, true, 40, "False", "90"},
    {__LINE__, kPolicyOnAt40, IDC_RESTORE_ALL, 102, true, 40, "False", "90"},
    {__LINE__, kPolicyOff, IDC_APPLY_NOW, -1, false, 90, "True", "90"},
    {__LINE__, kPolicyOff, IDC_RECOMMENDED, -1, false, 90, "True", "90"},
    {__LINE__, kPolicyOff, IDC_RESTORE_ALL, -1, false, 90, "True", "90"},
    {__LINE__, kPolicyPercent40, IDC_APPLY_NOW, -1, false, 40, "False", "90"},
    {__LINE__, kPolicyPercent40, IDC_RECOMMENDED, 102, true, 40, "True", "90"},
    {__LINE__, kPolicyPercent40, IDC_RESTORE_ALL, 102, false, 40, "False", "90"},
};

TEST_F(PolicyTest, ButtonsApplyPolicysValuesAndSetOnlyWhatTheUserSets)
{
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        ASSERT_TRUE(Reopen([&] { Put(c.seeds); }));
        (void)Command(c.button);
        EXPECT_EQ(Alpha(taskbar_), c.alpha);
        EXPECT_EQ(gSettings.taskbarEnabled, c.on ? 1 : 0);
        EXPECT_EQ(Checked(gControls.taskbarEnable), c.on);
        EXPECT_EQ(Byte(gSettings.taskbarPercent), c.percent);
        EXPECT_EQ(Position(gControls.taskbarSlider), c.percent);
        EXPECT_EQ(Stored(L"Taskbar_Enable"), c.ownEnable);
        EXPECT_EQ(Stored(L"Taskbar_Percents"), c.ownPercent);
        // The start menu, which policy does not set, goes as it always goes.
        if (c.button != IDC_APPLY_NOW) {
            EXPECT_EQ(Stored(L"StartMenu_Enable"), c.button == IDC_RECOMMENDED ? "True" : "False");
        }
    }
}

bool WroteToTheRegistry()
{
    for (const std::string& call : sim::CallLog()) {
        if (call == "RegCreateKeyExW" || call == "RegSetValueExW" || call == "RegDeleteValueW")
            return true;
    }
    return false;
}

void SendPolicyChange(HWND dialog, LPCWSTR text)
{
    (void)SendMessageW(dialog, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(text));
}

TEST_F(PolicyTest, ThePolicyBroadcastIsAnsweredByReadingAgainWritingNothing)
{
    Store(L"Taskbar_Enable", L"True");
    Store(L"Taskbar_Percents", L"60");
    Store(L"Keep_Enable", L"True");
    TickLogOn();
    ASSERT_TRUE(Open());
    const std::vector<std::string> own = OwnValues();

    Put({{Where::MachinePolicy, L"Taskbar_Percents", L"30"},
         {Where::UserPolicy, L"Keep_Enable", L"False"},
         {Where::UserPolicy, L"StartMenu_Enable", L"False"}});
    // Another setting's change, or one without a text, reads nothing.
    SendPolicyChange(dialog_, L"Environment");
    SendPolicyChange(dialog_, nullptr);
    ExpectShown({true, 60, true, 75, true});
    ExpectGreyed({true, 60, true, 75, true}, "");
    EXPECT_FALSE(Visible(gControls.policyNotice));

    SendPolicyChange(dialog_, L"Policy");
    ExpectShown({true, 30, false, 75, false});
    ExpectGreyed({true, 30, false, 75, false}, "TP SE KE");
    EXPECT_TRUE(Visible(gControls.policyNotice));
    EXPECT_FALSE(WroteToTheRegistry());
    EXPECT_EQ(OwnValues(), own);

    // Withdrawn: the user's own values come back, usable again.
    ClearPolicy();
    sim::ClearCallLog();
    SendPolicyChange(dialog_, L"Policy");
    ExpectShown({true, 60, true, 75, true});
    ExpectGreyed({true, 60, true, 75, true}, "");
    EXPECT_FALSE(Visible(gControls.policyNotice));
    EXPECT_FALSE(WroteToTheRegistry());
    EXPECT_EQ(OwnValues(), own);
    // Nothing applied either: that is the staying applier's work.
    EXPECT_EQ(Alpha(taskbar_), -1);
}

// Windows' own policy Run list, numbered values in either hive.
struct RunListCase {
    const char* what;
    HKEY root;
    DWORD type;
    LPCWSTR entry;
    bool byPolicy;
};

const RunListCase kRunListCases[] = {
    {"machine's list, quoted", HKEY_LOCAL_MACHINE, REG_SZ, L"\"C:\\Tools\\Deriza.exe\"", true},
    {"user's list, other letter case", HKEY_CURRENT_USER, REG_SZ, L"c:\\tools\\deriza.exe", true},
    {"expandable", HKEY_LOCAL_MACHINE, REG_EXPAND_SZ, L"%HAZE%\\Deriza.exe", true},
    {"another program", HKEY_LOCAL_MACHINE, REG_SZ, L"C:\\Other\\Deriza.exe", false},
    {"not a text", HKEY_LOCAL_MACHINE, REG_BINARY, L"C:\\Tools\\Deriza.exe", false},
};

TEST_F(PolicyTest, WindowsPolicyRunListTicksAndGreysTheLogOnBoxAndIsNeverWritten)
{
    for (const RunListCase& c : kRunListCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([&] {
            PlaceProgramIn(u"C:\\Tools");
            sim::AddFile(L"C:\\Tools\\Deriza.exe");
            sim::SetEnvironmentString(L"HAZE", L"C:\\Tools");
            const std::u16string text = reinterpret_cast<const char16_t*>(c.entry);
            const BYTE* bytes = reinterpret_cast<const BYTE*>(c.entry);
            sim::SetValue(c.root, kPolicyRunKey, L"1", c.type,
                          std::vector<BYTE>(bytes, bytes + 2 * text.size() + 2));
        }));
        EXPECT_EQ(Checked(gControls.autoStartEnable), c.byPolicy);
        EXPECT_EQ(Enabled(gControls.autoStartEnable), !c.byPolicy);
        EXPECT_EQ(Visible(gControls.policyNotice), c.byPolicy);
        // The keep box follows the log-on box, ticked by policy or not.
        EXPECT_EQ(Enabled(gControls.keepEnable), c.byPolicy);
        Click(gControls.autoStartEnable);
        Click(gControls.autoStartEnable);
        // Mistvane's own entries follow the clicks only where the box is usable.
        EXPECT_EQ(AutoStartEntry(), kAbsent);
        EXPECT_EQ(Checked(gControls.autoStartEnable), c.byPolicy);
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
        EXPECT_TRUE(sim::GetValue(c.root, kPolicyRunKey, L"1", &type, &bytes));
        EXPECT_EQ(type, c.type);
    }
}

}  // namespace
