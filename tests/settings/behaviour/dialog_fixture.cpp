#include "dialog_fixture.h"

#include "commands.h"
#include "loading.h"
#include "resource.h"
#include "store.h"
#include "system_version.h"

#include <vector>

const char kAbsent[] = "(absent)";

namespace {

// The controls of IDD_MAIN in template order, with the styles that matter to
// the stand-in: the automatic check boxes flip their own mark on a click.
const std::vector<sim::ControlTemplate> kControls = {
    {IDC_SETTINGS_GROUP, u"Button", u"设置", 0x50000007},
    {IDC_TASKBAR_ENABLE, u"Button", u"透明任务栏", 0x50010003},
    {IDC_TASKBAR_LABEL, u"Static", u"透明度", 0x50020000},
    {IDC_TASKBAR_SLIDER, u"msctls_trackbar32", u"", 0x50010018},
    {IDC_TASKBAR_PERCENT, u"Static", u"?%", 0x50020000},
    {IDC_STARTMENU_UNSUPPORTED, u"Static", u"Windows 2000 不支持开始菜单透明", 0x40020000},
    {IDC_STARTMENU_ENABLE, u"Button", u"透明开始菜单", 0x50010003},
    {IDC_STARTMENU_LABEL, u"Static", u"透明度", 0x50020000},
    {IDC_STARTMENU_SLIDER, u"msctls_trackbar32", u"", 0x50010018},
    {IDC_STARTMENU_PERCENT, u"Static", u"?%", 0x50020000},
    {IDC_REALTIME_ENABLE, u"Button", u"实时透明", 0x50010003},
    {IDC_AUTOSTART_ENABLE, u"Button", u"开机自动透明所选项目", 0x50010003},
    {IDC_APPLY_NOW, u"Button", u"立即执行", 0x50010000},
    {IDC_RECOMMENDED, u"Button", u"推荐值", 0x50010000},
    {IDC_RESTORE_ALL, u"Button", u"全部还原", 0x50010000},
    {IDC_VERSION_TEXT, u"Static", u"1.0.00.0242", 0x50020000},
};

struct Lookup {
    int id;
    HWND ControlHandles::*field;
};

const Lookup kLookups[] = {
    {IDC_TASKBAR_ENABLE, &ControlHandles::IDC_TASKBAR_ENABLE},
    {IDC_STARTMENU_ENABLE, &ControlHandles::IDC_STARTMENU_ENABLE},
    {IDC_STARTMENU_UNSUPPORTED, &ControlHandles::IDC_STARTMENU_UNSUPPORTED},
    {IDC_TASKBAR_LABEL, &ControlHandles::IDC_TASKBAR_LABEL},
    {IDC_STARTMENU_LABEL, &ControlHandles::IDC_STARTMENU_LABEL},
    {IDC_TASKBAR_SLIDER, &ControlHandles::IDC_TASKBAR_SLIDER},
    {IDC_STARTMENU_SLIDER, &ControlHandles::IDC_STARTMENU_SLIDER},
    {IDC_TASKBAR_PERCENT, &ControlHandles::IDC_TASKBAR_PERCENT},
    {IDC_STARTMENU_PERCENT, &ControlHandles::IDC_STARTMENU_PERCENT},
    {IDC_REALTIME_ENABLE, &ControlHandles::IDC_REALTIME_ENABLE},
    {IDC_AUTOSTART_ENABLE, &ControlHandles::IDC_AUTOSTART_ENABLE},
    {IDC_APPLY_NOW, &ControlHandles::IDC_APPLY_NOW},
    {IDC_RECOMMENDED, &ControlHandles::IDC_RECOMMENDED},
    {IDC_RESTORE_ALL, &ControlHandles::IDC_RESTORE_ALL},
};

// Routes as the program's dialog procedure does; the loading is left to the cases.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        for (const Lookup& lookup : kLookups)
            gControls.*lookup.field = GetDlgItem(dialog, lookup.id);
        return TRUE;
    case WM_COMMAND:
        return RouteCommand(wParam) ? TRUE : FALSE;
    case WM_HSCROLL:
        RouteHorizontalScroll(wParam, lParam);
        return TRUE;
    default:
        return FALSE;
    }
}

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
    sim::Reset();
    gSystemVersion = SystemVersion{5, 1};
    ClearSettingsState();
    gControls = ControlHandles{};
    taskbar_ = sim::CreateTopLevel(L"Shell_TrayWnd", WS_EX_TOOLWINDOW);
    startMenu_ = sim::CreateTopLevel(L"DV2ControlHost", WS_EX_TOOLWINDOW);
    sim::RegisterDialogTemplate(IDD_MAIN, kControls);
    dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), nullptr, TestDialogProc, 0);
    ASSERT_NE(dialog_, nullptr);
    (void)ShowWindow(dialog_, SW_SHOW);
    for (const Lookup& lookup : kLookups)
        ASSERT_NE(gControls.*lookup.field, nullptr) << "control " << lookup.id;
    liveArraysAtStart_ = sim::LiveArrayAllocations();
    sim::ClearCallLog();
}

void SettingsDialogTest::TearDown()
{
    EXPECT_EQ(sim::OpenKeyCount(), 0) << "a key handle was left open";
    EXPECT_TRUE(sim::MessageBoxes().empty()) << "something was reported to the user";
    EXPECT_EQ(sim::LiveArrayAllocations(), liveArraysAtStart_) << "a text buffer was left";
    sim::FailAllocation(0);
    gSystemVersion = SystemVersion{5, 1};
}

bool SettingsDialogTest::Load()
{
    return LoadSettingsIntoDialog();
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
    return TextOrAbsent(HKEY_CURRENT_USER, SettingsKey, name);
}

void Store(LPCWSTR name, LPCWSTR text)
{
    sim::SetString(HKEY_CURRENT_USER, SettingsKey, name, text);
}

std::string AutoStartEntry()
{
    return TextOrAbsent(HKEY_LOCAL_MACHINE, RunKey, kAutoStartValueName);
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
