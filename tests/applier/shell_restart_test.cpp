// A shell that starts again while the all-windows pass repeats: its new taskbar
// and start menu get their stored targets, read at that moment, and stay out of
// the general opacity.
#include "applier_test.h"

#include <string>

namespace {

using applier_test::ApplierTest;

constexpr int kOrdinaryWindows = 3;
constexpr int kPasses = 3;

// The shell's part in a case, and the settings program's. Pauses count from 1.
struct Shell {
    int endAtPause;           // the old windows go in this pause (0: at the restart)
    int restartAtPause;       // new windows come in this pause (0: in the first pass)
    LPCWSTR enableAtRestart;  // both switches as stored by the time of the restart
    int laterChangeAtPause;   // the percentages change again (0: never), once a look-up
                              // has found the new windows
};

Shell gShell;
int gPauses = 0;
HWND gNewTray = nullptr;
HWND gNewStartMenu = nullptr;

void StoreTargets(LPCWSTR enable, LPCWSTR taskbarPercent, LPCWSTR startMenuPercent)
{
    sim::SetString(HKEY_CURRENT_USER, kSettingsKey, L"Taskbar_Enable", enable);
    sim::SetString(HKEY_CURRENT_USER, kSettingsKey, L"Taskbar_Percents", taskbarPercent);
    sim::SetString(HKEY_CURRENT_USER, kSettingsKey, L"StartMenu_Enable", enable);
    sim::SetString(HKEY_CURRENT_USER, kSettingsKey, L"StartMenu_Percents", startMenuPercent);
}

void EndShell()
{
    (void)DestroyWindow(FindWindowW(L"Shell_TrayWnd", nullptr));
    (void)DestroyWindow(FindWindowW(L"DV2ControlHost", nullptr));
}

// New windows come opaque; the store holds 50 % and 25 % by now.
void RestartShell()
{
    if (gShell.endAtPause == 0)
        EndShell();
    gNewTray = sim::CreateTopLevel(L"Shell_TrayWnd");
    gNewStartMenu = sim::CreateTopLevel(L"DV2ControlHost");
    StoreTargets(gShell.enableAtRestart, L"50", L"25");
}

void PlayShellInPause(DWORD)
{
    ++gPauses;
    if (gPauses == gShell.endAtPause)
        EndShell();
    if (gPauses == gShell.restartAtPause)
        RestartShell();
    if (gPauses == gShell.laterChangeAtPause)
        StoreTargets(L"True", L"90", L"90");  // too late: the new windows are known by now
}

// Runs before EnumWindows lists the windows, so the new ones are in the first
// pass although the look-up before it did not see them.
void PlayShellInFirstPass(const char* name)
{
    static bool busy = false;
    if (busy || gNewTray != nullptr || std::string(name) != "EnumWindows")
        return;
    busy = true;
    RestartShell();
    busy = false;
}

struct RestartCase {
    const char* what;
    DWORD minor;
    Shell shell;
    int exitCode;
    const char* trayLook;
    const char* startMenuLook;
};

// Each ordinary window counts in each of the three passes.
const int kOrdinarySuccesses = kPasses * kOrdinaryWindows;

const RestartCase kRestartCases[] = {
    {"restart in the first pause", 1, {0, 1, L"True", 2}, 2 + kOrdinarySuccesses + 2,
     "alpha 128", "alpha 64"},
    {"shell gone for a pause", 1, {1, 2, L"True", 0}, 2 + kOrdinarySuccesses + 2, "alpha 128",
     "alpha 64"},
    // Of the shell's classes, the new windows are left out of the pass at once.
    {"restart in the first pass: no general pass, then the targets", 1,
     {0, 0, L"True", 2}, 2 + kOrdinarySuccesses + 2, "alpha 128", "alpha 64"},
    {"switched off meanwhile: left alone", 1, {0, 1, L"False", 2}, 2 + kOrdinarySuccesses,
     "opaque", "opaque"},
    // Windows 2000: the taskbar at the start and again, the start menu an
    // ordinary window in every pass.
    {"Windows 2000", 0, {0, 1, L"True", 2}, 1 + kOrdinarySuccesses + kPasses + 1,
     "alpha 128", "alpha 102"},
    {nullptr, 0, {0, 0, nullptr, 0}, 0, nullptr, nullptr},
};

class ApplierShellRestartTest : public ApplierTest {};

TEST_F(ApplierShellRestartTest, NewShellWindowsGetTheirTargetsAsStoredAtThatMoment)
{
    for (const RestartCase* c = kRestartCases; c->what != nullptr; ++c) {
        Renew();
        CreateLeftover(L"Shell_TrayWnd");
        CreateLeftover(L"DV2ControlHost");
        CreateLeftover(L"Progman");
        for (int i = 0; i < kOrdinaryWindows; ++i)
            CreateLeftover(L"Notepad");
        StoreEverythingOn();
        Store(L"General_Rate", L"5");
        StartProcess(5, c->minor);
        gShell = c->shell;
        gPauses = 0;
        gNewTray = nullptr;
        gNewStartMenu = nullptr;
        sim::OnSleep(PlayShellInPause);
        if (c->shell.restartAtPause == 0)
            sim::OnCall(PlayShellInFirstPass);
        sim::ThrowOnSleep(kPasses);

        EXPECT_EQ(RunDeriza(), c->exitCode) << c->what;
        sim::OnCall(nullptr);
        EXPECT_EQ(Look(gNewTray), c->trayLook) << c->what;
        EXPECT_EQ(Look(gNewStartMenu), c->startMenuLook) << c->what;
        EXPECT_EQ(Look(FindWindowW(L"Progman", nullptr)), "untouched") << c->what;
    }
}

// A new shell that is busy for a while after its start: its taskbar is tried
// again in every pass until its change is made once, and left alone after.
HWND gBusyTray = nullptr;

void PlayBusyShell(DWORD)
{
    ++gPauses;
    if (gPauses == 1) {
        EndShell();
        gBusyTray = sim::CreateTopLevel(L"Shell_TrayWnd");
        sim::OwnByProgramThread(gBusyTray, 2, 0);
        sim::StopThreadOf(gBusyTray, INFINITE, true);
    } else if (gPauses == 3) {
        sim::StopThreadOf(gBusyTray, 0, false);  // it answers again
    } else if (gPauses == 4) {
        // What the user sets in the dialog afterwards stays.
        (void)SetLayeredWindowAttributes(gBusyTray, 0, 128, LWA_ALPHA);
    }
}

TEST_F(ApplierShellRestartTest, ANewTaskbarIsTriedUntilItsChangeIsMadeAndLeftAloneAfter)
{
    CreateLeftover(L"Shell_TrayWnd");
    CreateLeftover(L"Progman");
    Store(L"Taskbar_Enable", L"True");
    Store(L"Taskbar_Percents", L"70");
    Store(L"General_Enable", L"True");
    Store(L"General_Percents", L"40");
    Store(L"General_Rate", L"5");
    gPauses = 0;
    sim::OnSleep(PlayBusyShell);
    sim::ThrowOnSleep(6);
    sim::ClearCallLog();
    (void)RunDeriza();
    sim::OnSleep(nullptr);
    EXPECT_EQ(Look(gBusyTray), "alpha 128");
    // Asked in the passes after pauses 1 and 2 in vain, made after pause 3.
    EXPECT_EQ(CountCalls("SendMessageTimeoutW"), 3);
    EXPECT_EQ(sim::LayeredCalls(gBusyTray), 2);
}

}  // namespace
