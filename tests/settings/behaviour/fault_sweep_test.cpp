// Mistvane's operations with each registry call and each allocation failed in
// turn: nothing is left open, each answers as its failure rules say, a failed
// store call changes nothing in memory or on screen, and the store holds only
// values that the programs accept.
#include "dialog_fixture.h"

#include "autostart_entry.h"
#include "build_version.h"
#include "commands.h"
#include "fault_sweep.h"
#include "main_dialog.h"
#include "product_record.h"
#include "resource.h"
#include "settings_dialog.h"
#include "store.h"
#include "stored_text.h"
#include "system_version.h"
#include "target_names.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using fault_sweep::Attempt;
using fault_sweep::Kind;

// Long enough that reading the entry back takes the store's second buffer.
const WCHAR kFolder[] = L"C:\\Program Files\\Haze Overdeck";
const WCHAR kApplier[] = L"C:\\Program Files\\Haze Overdeck\\Deriza.exe";
const WCHAR kEntry[] = L"\"C:\\Program Files\\Haze Overdeck\\Deriza.exe\"";
// The same entry as an administrator may write it, which the loading expands.
const WCHAR kExpandingEntry[] = L"\"%SystemDrive%\\Program Files\\Haze Overdeck\\Deriza.exe\"";

// Plays the user who closes the dialog once the message loop waits.
void CloseTheDialog()
{
    (void)PostMessageW(FindWindowW(L"#32770", nullptr), WM_CLOSE, 0, 0);
}

// The worker's pauses are short, so that ending it after each run takes no time.
void PauseBriefly(DWORD)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Who runs the program, and on what: each sweep runs on every one of them.
struct System {
    const char* who;
    HKEY entryRoot;  // where the autostart entry stands at the start
    LPCWSTR entry;   // the autostart entry at the start, of entryType
    DWORD entryType;
    void (*arrange)();
};

const System kSystems[] = {
    {"an administrator", HKEY_LOCAL_MACHINE, kEntry, REG_SZ, [] {}},
    // The machine-wide hive refuses every change, so the entry is this user's own.
    {"a limited user", HKEY_CURRENT_USER, kEntry, REG_SZ,
     [] { sim::RefuseWrites(HKEY_LOCAL_MACHINE); }},
    {"no name of the program file", HKEY_LOCAL_MACHINE, kEntry, REG_SZ,
     [] { sim::FailCall("GetModuleFileNameW"); }},
    {"an administrator's entry with an environment string", HKEY_LOCAL_MACHINE, kExpandingEntry,
     REG_EXPAND_SZ, [] {}},
};

const System* gSystem = &kSystems[0];

// True when the entry in `root` is the one that the system started with, which
// a failure may leave as it is.
bool IsStartEntry(HKEY root)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    if (root != gSystem->entryRoot ||
        !sim::GetValue(root, kRunKey, kAutoStartValue, &type, &bytes))
        return false;
    const BYTE* const begin = reinterpret_cast<const BYTE*>(gSystem->entry);
    const std::vector<BYTE> start(begin, begin + 2 * (lstrlenW(gSystem->entry) + 1));
    return type == gSystem->entryType && bytes == start;
}

// Present values must be REG_SZ with their terminator and pass `accepted`.
void ExpectAccepted(HKEY root, LPCWSTR key, LPCWSTR name,
                    const std::function<bool(const std::u16string&)>& accepted)
{
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    if (!sim::GetValue(root, key, name, &type, &bytes))
        return;
    std::u16string text;
    ASSERT_TRUE(sim::GetString(root, key, name, &text));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ)) << sim::Narrow(name);
    EXPECT_EQ(bytes.size(), 2 * (text.size() + 1))
        << sim::Narrow(name) << ": not one text with its terminator";
    EXPECT_TRUE(accepted(text)) << sim::Narrow(name) << " holds \"" << sim::Narrow(text) << '"';
}

bool IsSwitchText(const std::u16string& text)
{
    return text == u"True" || text == u"False";
}

bool IsPercentText(const std::u16string& text)
{
    return IsValidPercentText(reinterpret_cast<LPCWSTR>(text.c_str()));
}

std::function<bool(const std::u16string&)> Is(const std::u16string& wanted)
{
    return [wanted](const std::u16string& text) { return text == wanted; };
}

void ExpectOnlyAcceptedValues()
{
    for (LPCWSTR name : {L"Taskbar_Enable", L"StartMenu_Enable", L"RealTime_Enable"})
        ExpectAccepted(HKEY_CURRENT_USER, kSettingsKey, name, IsSwitchText);
    for (LPCWSTR name : {L"Taskbar_Percents", L"StartMenu_Percents", L"Percents"})
        ExpectAccepted(HKEY_CURRENT_USER, kSettingsKey, name, IsPercentText);
    for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        if (!IsStartEntry(root))
            ExpectAccepted(root, kRunKey, kAutoStartValue,
                           Is(reinterpret_cast<const char16_t*>(kEntry)));
    }
    ExpectAccepted(HKEY_LOCAL_MACHINE, kMakerKey, L"KQRX-0001-0002",
                   Is(u"C:\\Program Files\\Haze Overdeck\\"));
    ExpectAccepted(HKEY_LOCAL_MACHINE, kSettingsKey, L"ProductID", Is(u"KQRX-0001-0002"));
    ExpectAccepted(HKEY_LOCAL_MACHINE, kSettingsKey, L"BuildVersion", Is(u"" HAZE_VERSION_TEXT));
}

// The record's bytes, what the dialog shows and the shell windows' alphas, in
// one line to compare. The autostart switch is left out: whether its entry could
// be written is for the command to follow.
std::string Shown()
{
    const std::vector<int> bytes = {
        Byte(gSettings.taskbarPercent), Byte(gSettings.startMenuPercent),
        gSettings.taskbarEnabled,       gSettings.startMenuEnabled,
        gSettings.realTimeEnabled,      Byte(gSettings.taskbarPending),
        Byte(gSettings.startMenuPending)};
    std::string shown = "state";
    for (const int byte : bytes)
        shown += " " + std::to_string(byte);
    shown += "; checked";
    for (const HWND box : {gControls.taskbarEnable, gControls.startMenuEnable,
                           gControls.realTimeEnable})
        shown += Checked(box) ? " 1" : " 0";
    shown += "; enabled";
    for (const HWND control : {gControls.taskbarSlider, gControls.startMenuSlider,
                               gControls.applyNow, gControls.autoStartEnable})
        shown += Enabled(control) ? " 1" : " 0";
    shown += "; " + Text(gControls.taskbarPercent) + " at " +
             std::to_string(Position(gControls.taskbarSlider)) + ", " +
             Text(gControls.startMenuPercent) + " at " +
             std::to_string(Position(gControls.startMenuSlider));
    shown += "; alphas " + std::to_string(Alpha(FindWindowW(L"Shell_TrayWnd", nullptr))) + " " +
             std::to_string(Alpha(FindWindowW(L"DV2ControlHost", nullptr)));
    return shown;
}

bool AllocationMet(const Attempt& a)
{
    return a.met && a.fault.kind == Kind::Allocation;
}

bool Called(const char* name)
{
    const std::vector<std::string> log = sim::CallLog();
    return std::find(log.begin(), log.end(), name) != log.end();
}

// The last platform call made before the attempt's fault was met.
std::string gLastCallBeforeFault;

void NoteCallBeforeFault(const char* name)
{
    if (sim::FaultPending())
        gLastCallBeforeFault = name;
}

void NoteCallsAroundTheFault()
{
    gLastCallBeforeFault.clear();
    sim::OnCall(NoteCallBeforeFault);
}

// How an operation must answer an attempt.
using Rule = std::function<void(const Attempt&)>;

// Failures of the store are not examined, and each allocation is answered below
// the operation (a commit's own buffer, the working folder's): it answers true
// whatever failed.
const Rule kAlwaysTrue = [](const Attempt& a) { EXPECT_EQ(a.result, 1); };

// The operation's own text buffer: when it cannot be had, the answer is false.
const Rule kFalseWithoutItsBuffer = [](const Attempt& a) {
    EXPECT_EQ(a.result, AllocationMet(a) ? 0 : 1);
};

class MistvaneFaultSweep : public testing::Test {
protected:
    void TearDown() override
    {
        sim::Reset();
        gSystemVersion = SystemVersion{5, 1};
        gSystem = &kSystems[0];
    }

    // A fresh Windows XP with the shell's windows, the program in a folder
    // with blanks that holds the applier, started from another, and a store
    // as a run of an older release left it: the taskbar's percentage under its
    // legacy name, the autostart entry present; then gSystem's own.
    static void FreshSystem()
    {
        (void)StartFreshSystem();
        PlaceProgramIn(reinterpret_cast<const char16_t*>(kFolder));
        sim::SetCurrentDirectory(L"E:\\Elsewhere");
        sim::AddFile(kApplier);
        Store(L"Taskbar_Enable", L"True");
        Store(L"Percents", L"40");
        Store(L"StartMenu_Enable", L"False");
        Store(L"StartMenu_Percents", L"60");
        Store(L"RealTime_Enable", L"False");
        sim::SetTyped(gSystem->entryRoot, kRunKey, kAutoStartValue, gSystem->entryType,
                      gSystem->entry);
        gSystem->arrange();
    }

    // Creating the dialog runs the loading; false when it showed its box.
    static bool OpenDialog()
    {
        (void)CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), nullptr, SettingsDialogProc,
                                 0);
        return OpeningReportedNothing();
    }

    static void FreshDialog(const std::function<void()>& before)
    {
        FreshSystem();
        ASSERT_TRUE(OpenDialog());
        before();
    }

    // Every operation swept on gSystem.
    static void SweepEveryOperation();
};

void MistvaneFaultSweep::SweepEveryOperation()
{
    const std::function<void()> nothing = [] {};
    const std::function<void()> slidersMoved = [] {
        (void)SendMessageW(gControls.taskbarSlider, TBM_SETPOS, TRUE, 30);
        (void)SendMessageW(gControls.startMenuSlider, TBM_SETPOS, TRUE, 90);
    };
    const std::function<void()> autoStartOff = [] { (void)ToggleAutoStart(); };

    // Operations on the open dialog; their memory does not depend on the store.
    const struct {
        const char* operation;
        std::function<void()> before;
        std::function<int()> run;
        Rule rule;
    } commands[] = {
        {"SetTaskbarEnable", nothing, [] { return SetTaskbarEnable(true); }, kAlwaysTrue},
        {"SetStartMenuEnable", nothing, [] { return SetStartMenuEnable(true); }, kAlwaysTrue},
        {"SetRealTimeEnable", nothing, [] { return SetRealTimeEnable(true); }, kAlwaysTrue},
        // Applied at once, to a taskbar that is there.
        {"CommitTaskbarPercent", slidersMoved, [] { return CommitTaskbarPercent(false); },
         kFalseWithoutItsBuffer},
        // Handed to the worker in real-time mode.
        {"CommitStartMenuPercent",
         [&] {
             gSettings.realTimeEnabled = 1;
             slidersMoved();
         },
         [] { return CommitStartMenuPercent(true); }, kFalseWithoutItsBuffer},
        {"ApplyNow", nothing, [] { return ApplyNow(); }, kAlwaysTrue},
        {"ApplyRecommended", slidersMoved, [] { return ApplyRecommended(); }, kAlwaysTrue},
        {"RestoreAll", nothing, [] { return RestoreAll(); }, kAlwaysTrue},
        // The working folder's own failure is "no folder": nothing written. The
        // path's and the entries' buffers are the command's own: false. The
        // read of the entries afterwards takes a failure for "absent".
        {"ToggleAutoStart on", autoStartOff, [] { return ToggleAutoStart(); },
         [](const Attempt& a) {
             const bool ownBuffer = AllocationMet(a) && Called("GetModuleFileNameW") &&
                                    !Called("RegSetValueExW");
             EXPECT_EQ(a.result, ownBuffer ? 0 : 1);
         }},
        {"ToggleAutoStart off", nothing, [] { return ToggleAutoStart(); }, kAlwaysTrue},
        {"WriteProductRecord", nothing, [] {
             WriteProductRecord();
             return 1;
         }, kAlwaysTrue},
    };
    for (const auto& c : commands) {
        std::string unfailed;
        fault_sweep::Sweep(
            c.operation, [&] { FreshDialog(c.before); }, c.run, [&](const Attempt& a) {
                c.rule(a);
                EXPECT_TRUE(sim::MessageBoxes().empty()) << "something was reported to the user";
                ExpectOnlyAcceptedValues();
                if (a.fault.nth == 0) {
                    unfailed = Shown();
                } else if (a.fault.kind == Kind::Registry) {
                    EXPECT_EQ(Shown(), unfailed) << "a failed store call changed the state";
                }
                EXPECT_EQ(Checked(gControls.autoStartEnable), gSettings.autoStartEnabled != 0)
                    << "the autostart box does not show its switch";
            });
    }

    // The loading reads the store, so what it takes in follows what could be read.
    // Windows 2000 has a path of its own for the start menu.
    for (const auto& system : {std::make_pair("the dialog's opening", 1),
                               std::make_pair("the dialog's opening on Windows 2000", 0)}) {
        fault_sweep::Sweep(
            system.first,
            [&] {
                FreshSystem();
                gSystemVersion.minor = system.second;
            },
            [] {
                NoteCallsAroundTheFault();
                const int opened = OpenDialog();
                sim::OnCall(nullptr);
                return opened;
            },
            [](const Attempt& a) {
                // An allocation failure that the store's read or the working folder
                // answers for itself lets the loading go on; none of the store's
                // failures ends it.
                if (!AllocationMet(a)) {
                    EXPECT_EQ(a.result, 1);
                }
                // The expanded entry's buffer is the loading's own: without it
                // the entry is not judged, and must not be taken for judged.
                if (AllocationMet(a) && gLastCallBeforeFault == "ExpandEnvironmentStringsW") {
                    EXPECT_EQ(a.result, 0) << "memory that ran out in the expansion was an answer";
                }
                ExpectOnlyAcceptedValues();
            });
    }

    fault_sweep::Sweep(
        "WinMain",
        [] {
            FreshSystem();
            sim::OnIdleMessageLoop(CloseTheDialog);
            sim::OnSleep(PauseBriefly);
        },
        [] {
            char commandLine[] = "";
            return WinMain(reinterpret_cast<HINSTANCE>(0x00400000), nullptr, commandLine,
                           SW_SHOWNORMAL);
        },
        [](const Attempt& a) {
            EXPECT_EQ(a.result, 0);
            const std::vector<sim::MessageBoxCall> boxes = sim::MessageBoxes();
            // Only the loading's own buffers end the start, with the start error.
            EXPECT_LE(boxes.size(), AllocationMet(a) ? 1u : 0u);
            for (const sim::MessageBoxCall& box : boxes)
                EXPECT_EQ(sim::Narrow(box.text), kStartErrorText);
            // A start that ended with the box leaves the dialog to the end of the process.
            if (boxes.empty()) {
                EXPECT_FALSE(IsWindow(FindWindowW(L"#32770", nullptr)))
                    << "the dialog was not closed";
            }
            ExpectOnlyAcceptedValues();
        });
}

TEST_F(MistvaneFaultSweep, EachFailedCallIsAnsweredByTheFailureRules)
{
    for (const System& system : kSystems) {
        SCOPED_TRACE(system.who);
        gSystem = &system;
        SweepEveryOperation();
    }
}

}  // namespace
