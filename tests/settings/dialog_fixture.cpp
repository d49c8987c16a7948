#include "dialog_fixture.h"

#include "autostart_entry.h"
#include "commands.h"
#include "main_dialog.h"
#include "resource.h"
#include "settings_dialog.h"
#include "store.h"
#include "system_version.h"
#include "target_names.h"
#include "ui_language.h"
#include "window_changes.h"

#include <string>
#include <vector>

const char kAbsent[] = "(absent)";
const char kStartErrorText[] = "Haze Overdeck 启动出错！";

namespace {

std::string TextOrAbsent(HKEY root, LPCWSTR key, LPCWSTR name)
{
    std::u16string text;
    if (!sim::GetString(root, key, name, &text))
        return kAbsent;
    return sim::Narrow(text);
}

}  // namespace

void SettingsDialogTest::SetUp()
{
    StartFresh();
}

void SettingsDialogTest::TearDown()
{
    CheckWhatTheCaseLeft();
}

ShellWindows StartFreshSystem()
{
    sim::Reset();
    gSystemVersion = SystemVersion{5, 1};
    gEnglishTexts = false;
    ClearSettingsState();
    gControls = ControlHandles{};
    const ShellWindows shell = {sim::CreateTopLevel(L"Shell_TrayWnd", WS_EX_TOOLWINDOW),
                                sim::CreateTopLevel(L"DV2ControlHost", WS_EX_TOOLWINDOW)};
    RegisterMainDialog();
    return shell;
}

bool OpeningReportedNothing()
{
    const std::vector<sim::MessageBoxCall> boxes = sim::MessageBoxes();
    if (boxes.empty())
        return true;
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(sim::Narrow(boxes[0].text), kStartErrorText);
    return false;
}

void SettingsDialogTest::StartFresh()
{
    const ShellWindows shell = StartFreshSystem();
    taskbar_ = shell.taskbar;
    startMenu_ = shell.startMenu;
    dialog_ = nullptr;
    reportedBoxes_ = 0;
    liveBlocksAtStart_ = sim::LiveHeapBlocks();
}

void SettingsDialogTest::CheckWhatTheCaseLeft()
{
    sim::OnSleep(nullptr);
    sim::OnCall(nullptr);
    EXPECT_EQ(sim::OpenKeyCount(), 0) << "a key handle was left open";
    EXPECT_EQ(sim::MalformedWrites(), std::vector<std::string>())
        << "a value was written that is not REG_SZ text with one terminator";
    EXPECT_EQ(sim::MessageBoxes().size(), reportedBoxes_) << "something was reported to the user";
    // The program's end, which frees what the window changes hold.
    EXPECT_TRUE(EndHelpersWithinBound());
    EXPECT_EQ(sim::LiveHeapBlocks(), liveBlocksAtStart_) << "a text buffer was left";
    sim::FailAllocation(0);
    gSystemVersion = SystemVersion{5, 1};
    gEnglishTexts = false;
}

bool SettingsDialogTest::Open()
{
    dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(SettingsDialogTemplate()), nullptr,
                                 SettingsDialogProc, 0);
    EXPECT_NE(dialog_, nullptr);
    (void)ShowWindow(dialog_, SW_SHOW);
    EXPECT_NE(gControls.restoreAll, nullptr) << "the controls were not looked up";
    sim::ClearCallLog();
    reportedBoxes_ = sim::MessageBoxes().size();
    return OpeningReportedNothing();
}

bool SettingsDialogTest::Reopen(const std::function<void()>& seed)
{
    CheckWhatTheCaseLeft();
    StartFresh();
    seed();
    return Open();
}

void SettingsDialogTest::Slide(HWND slider, int position, WORD code)
{
    (void)SendMessageW(slider, TBM_SETPOS, TRUE, position);
    (void)SendMessageW(dialog_, WM_HSCROLL, MAKEWPARAM(code, position),
                       reinterpret_cast<LPARAM>(slider));
}

void SettingsDialogTest::Click(HWND control)
{
    (void)SendMessageW(control, BM_CLICK, 0, 0);
}

LRESULT SettingsDialogTest::Command(int id, WORD notification)
{
    return SendMessageW(dialog_, WM_COMMAND, MAKEWPARAM(id, notification),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog_, id)));
}

std::string Stored(LPCWSTR name)
{
    return TextOrAbsent(HKEY_CURRENT_USER, kSettingsKey, name);
}

void Store(LPCWSTR name, LPCWSTR text)
{
    sim::SetString(HKEY_CURRENT_USER, kSettingsKey, name, text);
}

std::string AutoStartEntry()
{
    return TextOrAbsent(HKEY_LOCAL_MACHINE, kRunKey, kAutoStartValue);
}

std::string UserAutoStartEntry()
{
    return TextOrAbsent(HKEY_CURRENT_USER, kRunKey, kAutoStartValue);
}

void PlaceProgramIn(const std::u16string& folder)
{
    const std::u16string program = folder + u"\\Mistvane.exe";
    sim::SetModuleFileName(reinterpret_cast<LPCWSTR>(program.c_str()));
}

std::string Text(HWND control)
{
    WCHAR buffer[128];
    (void)GetWindowTextW(control, buffer, 128);
    return sim::Narrow(buffer);
}

bool Checked(HWND control)
{
    return SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND control)
{
    return IsWindowEnabled(control) != FALSE;
}

bool Visible(HWND control)
{
    return IsWindowVisible(control) != FALSE;
}

int Position(HWND slider)
{
    return static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
}

int Alpha(HWND window)
{
    BYTE alpha = 0;
    return sim::LayeredAlpha(window, &alpha) ? alpha : -1;
}

int Byte(const std::atomic<std::uint8_t>& value)
{
    return value.load();
}

void ClearSettingsState()
{
    gSettings.taskbarPercent = 0;
    gSettings.startMenuPercent = 0;
    gSettings.taskbarEnabled = 0;
    gSettings.startMenuEnabled = 0;
    gSettings.autoStartEnabled = 0;
    gSettings.realTimeEnabled = 0;
    gSettings.taskbarPending = 0;
    gSettings.startMenuPending = 0;
}
