// The shell's "TaskbarCreated" at the open dialog: the new taskbar and start
// menu get what the dialog shows, and nothing else changes.
#include "dialog_fixture.h"

#include "control_handles.h"
#include "settings_dialog.h"
#include "shell_restart.h"
#include "system_version.h"

#include "sim.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The dialog opens with the shell's message registered, as WinMain registers it.
class ShellRestartTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        RegisterTaskbarCreated();
        ASSERT_TRUE(Open());
    }

    // What the shell does when it starts again: new opaque windows, then the
    // message. The dialog procedure's answer.
    INT_PTR RestartShell(bool withWindows = true)
    {
        (void)DestroyWindow(FindWindowW(L"Shell_TrayWnd", nullptr));
        (void)DestroyWindow(FindWindowW(L"DV2ControlHost", nullptr));
        if (withWindows) {
            newTaskbar_ = sim::CreateTopLevel(L"Shell_TrayWnd");
            newStartMenu_ = sim::CreateTopLevel(L"DV2ControlHost");
        }
        const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
        sim::ClearCallLog();
        return SettingsDialogProc(dialog_, message, 0, 0);
    }

    HWND newTaskbar_ = nullptr;
    HWND newStartMenu_ = nullptr;
};

void StoreTargets(LPCWSTR taskbarEnable, LPCWSTR startMenuEnable)
{
    Store(L"Taskbar_Enable", taskbarEnable);
    Store(L"Taskbar_Percents", L"60");
    Store(L"StartMenu_Enable", startMenuEnable);
    Store(L"StartMenu_Percents", L"45");
}

// The user's hand on the taskbar slider, with real-time mode off: stored and
// shown, not applied.
void SlideTaskbarTo30(HWND dialog)
{
    (void)SendMessageW(gControls.taskbarSlider, TBM_SETPOS, TRUE, 30);
    (void)SendMessageW(dialog, WM_HSCROLL, TB_ENDTRACK,
                       reinterpret_cast<LPARAM>(gControls.taskbarSlider));
}

struct RestartCase {
    const char* what;
    DWORD minor;
    void (*values)();
    void (*meanwhile)(HWND dialog);  // after the dialog opened; may be empty
    int taskbarAlpha;     // 60 % gives 153, 45 % gives 115, 30 % gives 77
    int startMenuAlpha;
};

const RestartCase kRestartCases[] = {
    {"both on", 1, [] { StoreTargets(L"True", L"True"); }, nullptr, 153, 115},
    {"the dialog's percentages, not the store's", 1, [] { StoreTargets(L"True", L"True"); },
     [](HWND dialog) {
         SlideTaskbarTo30(dialog);
         Store(L"StartMenu_Percents", L"10");  // another program's write, not shown
     },
     77, 115},
    {"start menu off", 1, [] { StoreTargets(L"True", L"False"); }, nullptr, 153, -1},
    {"taskbar off", 2, [] { StoreTargets(L"False", L"True"); }, nullptr, -1, 115},
    {"real-time mode on", 1,
     [] {
         StoreTargets(L"True", L"True");
         Store(L"RealTime_Enable", L"True");
     },
     nullptr, 153, 115},
    {"Windows 2000 has no start menu", 0, [] { StoreTargets(L"True", L"True"); }, nullptr, 153,
     -1},
    {nullptr, 0, nullptr, nullptr, 0, 0},
};

TEST_F(ShellRestartTest, NewWindowsGetWhatTheDialogShowsAndNothingElseChanges)
{
    for (const RestartCase* c = kRestartCases; c->what != nullptr; ++c) {
        SCOPED_TRACE(c->what);
        ASSERT_TRUE(Reopen([c] {
            gSystemVersion = SystemVersion{5, c->minor};
            c->values();
            RegisterTaskbarCreated();
        }));
        if (c->meanwhile != nullptr)
            c->meanwhile(dialog_);
        EXPECT_EQ(RestartShell(), TRUE);
        EXPECT_EQ(Alpha(newTaskbar_), c->taskbarAlpha);
        EXPECT_EQ(Alpha(newStartMenu_), c->startMenuAlpha);
        for (const std::string& call : sim::CallLog()) {
            EXPECT_TRUE(call.compare(0, 3, "Reg") != 0 && call != "SendMessageW" &&
                        call != "EnableWindow" && call != "ShowWindow" &&
                        call != "SetWindowTextW")
                << "the answer touched the store or a control: " << call;
        }
    }
}

TEST_F(ShellRestartTest, WithoutTheNewWindowsTheAnswerIsHarmless)
{
    EXPECT_EQ(RestartShell(false), TRUE);
    EXPECT_TRUE(sim::MessageBoxes().empty());
    EXPECT_EQ(sim::PostedQuitCode(), -1);
    // The shell comes back later and sends its message again.
    EXPECT_EQ(RestartShell(), TRUE);
    EXPECT_EQ(Alpha(newTaskbar_), 179);
    EXPECT_EQ(Alpha(newStartMenu_), 192);
}

TEST_F(ShellRestartTest, AFailedRegistrationAnswersNoMessage)
{
    sim::FailCall("RegisterWindowMessageW");
    RegisterTaskbarCreated();
    // 0 is WM_NULL; 0xC000 is the number that the registration would have given.
    for (const UINT message : {0u, 0xC000u}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(SettingsDialogProc(dialog_, message, 0, 0), FALSE);
        EXPECT_EQ(Alpha(taskbar_), -1);
    }
}

}  // namespace
