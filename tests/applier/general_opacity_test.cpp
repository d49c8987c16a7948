// The all-windows pass: its three stored values, the windows it leaves alone,
// the endless cycle of a nonzero rate, and the callback that EnumWindows calls.
#include "applier_test.h"

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using applier_test::ApplierTest;

constexpr int kOrdinaryWindows = 3;

class ApplierGeneralTest : public ApplierTest {
protected:
    // The shell's three windows and a few ordinary ones, all left transparent
    // by an earlier setting.
    void CreateDesktop()
    {
        tray = CreateLeftover(L"Shell_TrayWnd");
        startMenu = CreateLeftover(L"DV2ControlHost");
        desktop = CreateLeftover(L"Progman");
        ordinary.clear();
        for (int i = 0; i < kOrdinaryWindows; ++i)
            ordinary.push_back(CreateLeftover(L"Notepad"));
    }

    HWND tray = nullptr;
    HWND startMenu = nullptr;
    HWND desktop = nullptr;
    std::vector<HWND> ordinary;
};

// The three general values (nullptr: absent) and what a call makes of them.
// Every case ends the cycle at the third pause, so an endless cycle shows as
// three passes and false.
struct GeneralCase {
    const char* what;
    LPCWSTR enable;
    LPCWSTR rate;
    LPCWSTR percent;
    bool result;
    int passes;
    DWORD pauseMs;  // of each pause, when there are pauses
    BYTE rateAfter;
    const char* look;  // of each ordinary window
    // One of the three values stored as this type rather than as a string
    // value, as a user may make it in Registry Editor.
    LPCWSTR retyped = nullptr;
    DWORD type = REG_SZ;
};

constexpr int kEndAtPause = 3;

const GeneralCase kGeneralCases[] = {
    {"switch absent", nullptr, L"0", L"40", false, 0, 0, 100, "untouched"},
    {"switch off", L"False", L"0", L"40", false, 0, 0, 100, "untouched"},
    {"single pass", L"True", L"0", L"40", true, 1, 0, 0, "alpha 102"},
    {"switch in capitals", L"TRUE", L"0", L"40", true, 1, 0, 0, "alpha 102"},
    {"switch in small letters", L"true", L"0", L"40", true, 1, 0, 0, "alpha 102"},
    {"percent 100 makes them opaque", L"True", L"0", L"100", true, 1, 0, 0, "opaque"},
    {"percent 0", L"True", L"0", L"0", true, 1, 0, 0, "alpha 0"},
    {"rate absent", L"True", nullptr, L"40", false, kEndAtPause, 1000, 100, "alpha 102"},
    {"rate not a number", L"True", L"abc", L"40", false, kEndAtPause, 1000, 100, "alpha 102"},
    {"rate 250", L"True", L"250", L"40", false, kEndAtPause, 1000, 100, "alpha 102"},
    {"rate 101", L"True", L"101", L"40", false, kEndAtPause, 1000, 100, "alpha 102"},
    {"rate empty", L"True", L"", L"40", false, kEndAtPause, 1000, 100, "alpha 102"},
    {"rate 5", L"True", L"5", L"40", false, kEndAtPause, 50, 5, "alpha 102"},
    {"rate 1", L"True", L"1", L"40", false, kEndAtPause, 10, 1, "alpha 102"},
    {"rate 100", L"True", L"100", L"40", false, kEndAtPause, 1000, 100, "alpha 102"},
    {"rate with leading zeros", L"True", L"007", L"40", false, kEndAtPause, 70, 7,
     "alpha 102"},
    {"percent absent, rate still taken", L"True", L"5", nullptr, false, 0, 0, 5, "untouched"},
    {"percent empty", L"True", L"5", L"", false, 0, 0, 5, "untouched"},
    {"percent 101", L"True", L"5", L"101", false, 0, 0, 5, "untouched"},
    {"percent with a sign", L"True", L"5", L"-1", false, 0, 0, 5, "untouched"},
    // Another type than a string value is there, and not acceptable; a rate
    // of another type makes no pass rather than a pass every second.
    {"switch binary", L"True", L"0", L"40", false, 0, 0, 100, "untouched", L"General_Enable",
     REG_BINARY},
    {"switch expandable", L"True", L"0", L"40", false, 0, 0, 100, "untouched",
     L"General_Enable", REG_EXPAND_SZ},
    {"percent a DWORD of 50", L"True", L"0", L"50", false, 0, 0, 0, "untouched",
     L"General_Percents", REG_DWORD},
    {"percent binary", L"True", L"0", L"40", false, 0, 0, 0, "untouched", L"General_Percents",
     REG_BINARY},
    {"rate a DWORD of 0", L"True", L"0", L"40", false, 0, 0, 100, "untouched", L"General_Rate",
     REG_DWORD},
    {"rate expandable", L"True", L"5", L"40", false, 0, 0, 100, "untouched", L"General_Rate",
     REG_EXPAND_SZ},
    {nullptr, nullptr, nullptr, nullptr, false, 0, 0, 0, nullptr},
};

TEST_F(ApplierGeneralTest, ValuesDecideTheRateThePercentAndThePasses)
{
    for (const GeneralCase* c = kGeneralCases; c->what != nullptr; ++c) {
        Renew();
        CreateDesktop();
        Store(L"General_Enable", c->enable);
        Store(L"General_Rate", c->rate);
        Store(L"General_Percents", c->percent);
        if (c->retyped != nullptr) {
            std::u16string text;
            ASSERT_TRUE(sim::GetString(HKEY_CURRENT_USER, kSettingsKey, c->retyped, &text));
            sim::SetTyped(HKEY_CURRENT_USER, kSettingsKey, c->retyped, c->type,
                          reinterpret_cast<LPCWSTR>(text.c_str()));
        }
        StartProcess(5, 1);
        sim::ThrowOnSleep(kEndAtPause);
        // A pause counts from its start, so the time a pass takes would
        // shorten it by a millisecond now and then.
        sim::StopRealClock();

        EXPECT_EQ(RunGeneral(), c->result) << c->what;
        EXPECT_EQ(CountCalls("EnumWindows"), c->passes) << c->what;
        const int pauses = c->passes == kEndAtPause ? kEndAtPause : 0;
        EXPECT_EQ(sim::Sleeps(), std::vector<DWORD>(pauses, c->pauseMs)) << c->what;
        EXPECT_EQ(generalRate, c->rateAfter) << c->what;
        EXPECT_EQ(SuccessCount, c->passes * kOrdinaryWindows) << c->what;
        for (HWND hwnd : ordinary)
            EXPECT_EQ(Look(hwnd), c->look) << c->what;
        for (HWND hwnd : {tray, startMenu, desktop})
            EXPECT_EQ(Look(hwnd), "untouched") << c->what;
    }
}

TEST_F(ApplierGeneralTest, SwitchAbsentReadsNothingElse)
{
    Store(L"General_Rate", L"5");
    Store(L"General_Percents", L"40");
    sim::ClearCallLog();
    EXPECT_FALSE(RunGeneral());
    // Only the policy keys, which are not there, and the probe of the switch,
    // which finds nothing.
    EXPECT_EQ(sim::CallLog(),
              (std::vector<std::string>{"RegOpenKeyExW", "RegOpenKeyExW", "RegOpenKeyExW",
                                        "RegQueryValueExW", "RegCloseKey"}));
}

TEST_F(ApplierGeneralTest, StartMenuIsLeftAloneOnlyAfterWindows2000)
{
    const DWORD minors[] = {0, 1, 2};
    for (DWORD minor : minors) {
        Renew();
        CreateDesktop();
        Store(L"General_Enable", L"True");
        Store(L"General_Rate", L"0");
        Store(L"General_Percents", L"75");
        StartProcess(5, minor);
        EXPECT_TRUE(RunGeneral()) << "minor " << minor;
        EXPECT_EQ(Look(tray), "untouched") << "minor " << minor;
        EXPECT_EQ(Look(desktop), "untouched") << "minor " << minor;
        EXPECT_EQ(Look(startMenu), minor == 0 ? "alpha 192" : "untouched") << "minor " << minor;
        for (HWND hwnd : ordinary)
            EXPECT_EQ(Look(hwnd), "alpha 192") << "minor " << minor;
        EXPECT_EQ(SuccessCount, kOrdinaryWindows + (minor == 0 ? 1 : 0)) << "minor " << minor;
    }
}

// The shell's windows are told apart by the list the pass makes at its first
// window; only where more of them are there than the list holds is every
// window's class asked.
TEST_F(ApplierGeneralTest, ShellWindowsAreListedAndBeyondTheListAskedTheirClass)
{
    const struct {
        const char* what;
        int extraTaskbars;  // beside the desktop's own three windows
        bool classesAsked;
    } cases[] = {
        {"a few shell windows", 1, false},
        {"more than the list holds", 32, true},
    };
    for (const auto& c : cases) {
        Renew();
        CreateDesktop();
        std::vector<HWND> shell = {tray, startMenu, desktop};
        for (int i = 0; i < c.extraTaskbars; ++i)
            shell.push_back(CreateLeftover(L"Shell_TrayWnd"));
        Store(L"General_Enable", L"True");
        Store(L"General_Rate", L"0");
        Store(L"General_Percents", L"40");
        StartProcess(5, 1);

        EXPECT_TRUE(RunGeneral()) << c.what;
        EXPECT_EQ(CountCalls("GetClassNameW") > 0, c.classesAsked) << c.what;
        for (HWND hwnd : shell)
            EXPECT_EQ(Look(hwnd), "untouched") << c.what;
        for (HWND hwnd : ordinary)
            EXPECT_EQ(Look(hwnd), "alpha 102") << c.what;
        EXPECT_EQ(SuccessCount, kOrdinaryWindows) << c.what;
    }
}

// What the first pause does to the desktop: the shell recreates its taskbar and
// somebody changes the stored percent.
HWND gRecreatedTray = nullptr;

void RecreateTaskbarAndChangeStore(DWORD)
{
    if (gRecreatedTray != nullptr)
        return;
    (void)DestroyWindow(FindWindowW(L"Shell_TrayWnd", nullptr));
    gRecreatedTray = sim::CreateTopLevel(L"Shell_TrayWnd");
    sim::SetString(HKEY_CURRENT_USER, kSettingsKey, L"General_Percents", L"90");
}

TEST_F(ApplierGeneralTest, GeneralValuesAreReadOnceAndTheExclusionsBeforeEveryPass)
{
    CreateDesktop();
    Store(L"General_Enable", L"True");
    Store(L"General_Rate", L"5");
    Store(L"General_Percents", L"40");
    gRecreatedTray = nullptr;
    sim::OnSleep(RecreateTaskbarAndChangeStore);
    sim::ThrowOnSleep(3);
    sim::ClearCallLog();

    EXPECT_FALSE(RunGeneral());
    std::vector<std::string> lookUpsAndPasses;
    std::vector<std::string> readsInTheCycle;
    bool passStarted = false;
    for (const std::string& call : sim::CallLog()) {
        if (call == "FindWindowW" || call == "FindWindowExW" || call == "EnumWindows")
            lookUpsAndPasses.push_back(call);
        passStarted = passStarted || call == "EnumWindows";
        if (passStarted && call.compare(0, 3, "Reg") == 0)
            readsInTheCycle.push_back(call);
    }
    const std::string F = "FindWindowW";
    const std::string X = "FindWindowExW";
    const std::string E = "EnumWindows";
    // Before each pass the shell's taskbar and start menu, each found among the
    // windows of its class by the desktop's program; the hook's own look-up
    // sits in the first pause. Each pass lists the windows of the three shell
    // classes at its first window, one of each here.
    const std::vector<std::string> listed = {X, X, X, X, X, X};
    std::vector<std::string> expected;
    for (const auto& part : {std::vector<std::string>{F, X, F, X, E}, listed, {F, F, X, F, X, E},
                             listed, {F, X, F, X, E}, listed})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(lookUpsAndPasses, expected);
    // Only the new taskbar's switch is looked for again, in the policy keys
    // that are not there and in the user's store, where there is none.
    EXPECT_EQ(readsInTheCycle,
              (std::vector<std::string>{"RegOpenKeyExW", "RegOpenKeyExW", "RegOpenKeyExW",
                                        "RegQueryValueExW", "RegCloseKey"}));
    // The new taskbar is left alone as the old one was, and the percent stays 40.
    EXPECT_EQ(Look(gRecreatedTray), "opaque");
    for (HWND hwnd : ordinary)
        EXPECT_EQ(Look(hwnd), "alpha 102");
    EXPECT_EQ(SuccessCount, 3 * kOrdinaryWindows);
}

// The whole run: the targets, then the pass, whose windows and own success all
// count in the exit code.
struct RunCase {
    const char* what;
    DWORD minor;
    LPCWSTR generalEnable;
    LPCWSTR generalPercents;
    bool hideLayeredAttributes;
    int exitCode;
};

const RunCase kRunCases[] = {
    {"targets and a single pass", 1, L"True", L"40", false, 2 + kOrdinaryWindows + 1},
    {"Windows 2000: the start menu is an ordinary window", 0, L"True", L"40", false,
     1 + kOrdinaryWindows + 1 + 1},
    {"no SetLayeredWindowAttributes: only opaque counts", 1, L"True", L"100", true,
     0 + kOrdinaryWindows + 1},
    {"no SetLayeredWindowAttributes, a pass that changes nothing", 1, L"True", L"40", true,
     0 + 0 + 1},
    {"general values off", 1, L"False", L"40", false, 2},
    {"general percent invalid", 1, L"True", L"abc", false, 2},
    {nullptr, 0, nullptr, nullptr, false, 0},
};

TEST_F(ApplierGeneralTest, ExitCodeCountsTargetsWindowsAndThePass)
{
    for (const RunCase* c = kRunCases; c->what != nullptr; ++c) {
        Renew();
        CreateDesktop();
        StoreEverythingOn();
        Store(L"General_Enable", c->generalEnable);
        Store(L"General_Percents", c->generalPercents);
        if (c->hideLayeredAttributes)
            sim::HideLayeredAttributes();
        StartProcess(5, c->minor);
        EXPECT_EQ(RunDeriza(), c->exitCode) << c->what;
    }
}

TEST_F(ApplierGeneralTest, NonzeroRateCyclesUntilEndedFromOutside)
{
    CreateDesktop();
    Store(L"Taskbar_Enable", L"True");
    Store(L"Taskbar_Percents", L"70");
    Store(L"General_Enable", L"True");
    Store(L"General_Percents", L"40");
    sim::ThrowOnSleep(50);
    sim::StopRealClock();
    // Only the stand-in's throwing pause ends it here: the taskbar and every
    // window of every pass had counted, the cycle itself does not.
    EXPECT_EQ(RunDeriza(), 1 + 50 * kOrdinaryWindows);
    EXPECT_EQ(CountCalls("EnumWindows"), 50);
    EXPECT_EQ(sim::Sleeps(), std::vector<DWORD>(50, 1000));
}

TEST_F(ApplierGeneralTest, AllocationFailuresEndWithoutLeaking)
{
    // Allocations one by one: the switch's text, the rate's, the percent's. A
    // rate that cannot be read is an absent rate: the cycle runs one second apart.
    struct AllocationCase {
        int nth;
        int passes;
    };
    const AllocationCase cases[] = {{1, 0}, {2, 1}, {3, 0}, {0, 0}};
    for (const AllocationCase* c = cases; c->nth != 0; ++c) {
        Renew();
        CreateDesktop();
        Store(L"General_Enable", L"True");
        Store(L"General_Rate", L"0");
        Store(L"General_Percents", L"40");
        StartProcess(5, 1);
        const int live = sim::LiveHeapBlocks();
        sim::ThrowOnSleep(1);
        sim::StopRealClock();
        sim::FailAllocation(c->nth);
        EXPECT_FALSE(RunGeneral()) << "allocation " << c->nth;
        EXPECT_EQ(CountCalls("EnumWindows"), c->passes) << "allocation " << c->nth;
        EXPECT_EQ(sim::Sleeps(), std::vector<DWORD>(c->passes, 1000)) << "allocation " << c->nth;
        EXPECT_EQ(sim::LiveHeapBlocks(), live) << "allocation " << c->nth;
        EXPECT_EQ(sim::OpenKeyCount(), 0) << "allocation " << c->nth;
    }
}

TEST_F(ApplierGeneralTest, CallbackAlwaysAnswersTrue)
{
    CreateDesktop();
    generalPercent = 40;

    EXPECT_EQ(GeneralEnumProc(tray, 0), TRUE);
    EXPECT_EQ(GeneralEnumProc(ordinary[0], 0), TRUE);
    EXPECT_EQ(SuccessCount, 1);

    // A window that is gone still counts: the primitive cannot tell.
    const HWND gone = ordinary[1];
    (void)DestroyWindow(gone);
    EXPECT_EQ(GeneralEnumProc(gone, 0), TRUE);
    EXPECT_EQ(SuccessCount, 2);

    sim::HideLayeredAttributes();
    EXPECT_EQ(GeneralEnumProc(ordinary[2], 0), TRUE);
    EXPECT_EQ(SuccessCount, 2);
    EXPECT_EQ(Look(ordinary[2]), "untouched");
}

TEST_F(ApplierGeneralTest, CountOfAnEndlessCycleStopsAtItsLargestValue)
{
    CreateDesktop();
    generalPercent = 40;
    SuccessCount = INT_MAX - 1;
    EXPECT_EQ(GeneralEnumProc(ordinary[0], 0), TRUE);
    EXPECT_EQ(GeneralEnumProc(ordinary[1], 0), TRUE);
    EXPECT_EQ(SuccessCount, INT_MAX);
    EXPECT_EQ(Look(ordinary[1]), "alpha 102");
}

}  // namespace
