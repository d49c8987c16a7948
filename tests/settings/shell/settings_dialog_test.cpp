// The settings dialog's procedure: initialisation, the boxes, the message table.
#include "settings_dialog.h"

#include "control_handles.h"
#include "ignored_commands.h"
#include "main_dialog.h"
#include "resource.h"
#include "store.h"
#include "system_version.h"
#include "target_names.h"

#include "sim.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Compared with each box's text after sim::Narrow, so both sides must be in the same narrow
// encoding. It is the Chinese text.
const char kStartError[] = "Haze Overdeck 启动出错！";

// Each test registers a dialog template first and then calls Create(). The program's handles and
// Windows version are globals, so SetUp puts them back. Otherwise a handle left by one test could
// pass for one that the next test's dialog had looked up.
class SettingsDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset();
        gSystemVersion = SystemVersion{5, 1};
        gControls = ControlHandles{};
    }

    void TearDown() override
    {
        EXPECT_EQ(sim::MalformedWrites(), std::vector<std::string>())
            << "a value was written that is not REG_SZ text with one terminator";
    }

    HWND Create()
    {
        // CreateDialogParamW sends WM_INITDIALOG before it returns, so icon, handles, loading and
        // error boxes are all settled when the caller gets the window. The template must be
        // registered by then.
        return CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), nullptr,
                                  SettingsDialogProc, 0);
    }

    // The loading has run when its last stored value is there.
    static bool LoadingRan()
    {
        std::u16string text;
        // Only the result counts, the text is dropped. The tests begin with an empty store, so the
        // value can only have come from the loading itself.
        return sim::GetString(HKEY_CURRENT_USER, kSettingsKey, L"RealTime_Enable", &text);
    }

    static void ExpectStartErrorBoxes(HWND dialog, std::size_t count)
    {
        const std::vector<sim::MessageBoxCall> boxes = sim::MessageBoxes();
        // A failed ASSERT leaves this helper but not the calling test, and it keeps the loop from
        // judging a wrong number of boxes. With a count of 0 the loop has nothing to do.
        ASSERT_EQ(boxes.size(), count);
        for (const sim::MessageBoxCall& box : boxes) {
            EXPECT_EQ(box.owner, dialog);
            EXPECT_EQ(sim::Narrow(box.text), kStartError);
            EXPECT_EQ(sim::Narrow(box.caption), "错误");
            EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        }
    }
};

TEST_F(SettingsDialogTest, InitialisationSetsTheIconAndFillsEveryHandle)
{
    RegisterMainDialog();
    sim::ClearCallLog();
    const HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);

    EXPECT_TRUE(sim::MessageBoxes().empty());
    // -1 stands for no quit request, 0 for a request with exit code 0.
    EXPECT_EQ(sim::PostedQuitCode(), -1);
    EXPECT_TRUE(LoadingRan());
    // Each field is named in one row, so with a row for each field every one is filled.
    std::vector<int> lookedUp;
    for (const ControlLookup& lookup : kControlLookups) {
        SCOPED_TRACE(lookup.id);
        EXPECT_NE(gControls.*lookup.field, nullptr);
        EXPECT_EQ(gControls.*lookup.field, GetDlgItem(dialog, lookup.id));
        // Rows are told apart by address. Two rows that name the same field would leave some other
        // field null although each row passes the checks above.
        for (const ControlLookup& other : kControlLookups)
            EXPECT_TRUE(&other == &lookup || other.field != lookup.field);
        lookedUp.push_back(lookup.id);
    }
    // Every control of the template but the group box and the version text, once.
    std::vector<int> operated;
    for (const sim::ControlTemplate& control : MainDialogTemplate().controls) {
        if (control.id != IDC_SETTINGS_GROUP && control.id != IDC_VERSION_TEXT)
            operated.push_back(control.id);
    }
    // Table and template may list the controls in different orders. Once sorted, the lists differ
    // if an id is missing, added or doubled on either side.
    std::sort(lookedUp.begin(), lookedUp.end());
    std::sort(operated.begin(), operated.end());
    EXPECT_EQ(lookedUp, operated);

    // LoadIconW gives a shared handle, so loading the same resource again yields the handle that
    // the dialog was given, and the two can be compared directly.
    const HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_SMALL, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessageW(dialog, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));

    // The icon first, then the look-ups, all before the loading.
    const std::vector<std::string> log = sim::CallLog();
    // The first entry is the procedure's own load. The test's load above comes later in the log
    // and is not the one found here.
    const auto loaded = std::find(log.begin(), log.end(), "LoadIconW");
    ASSERT_NE(loaded, log.end());
    std::vector<std::string> expected = {"LoadIconW", "SendMessageW", "SendMessageW"};
    expected.insert(expected.end(), kControlCount, "GetDlgItem");
    // Guards the range below, which would otherwise run past the end of a short log. The expected
    // stretch is three calls plus kControlCount look-ups.
    ASSERT_GE(static_cast<std::size_t>(log.end() - loaded), expected.size());
    EXPECT_EQ(std::vector<std::string>(loaded, loaded + expected.size()), expected);
}

TEST_F(SettingsDialogTest, MissingControlsGiveOneBoxAndAQuitAndTheLoadingStillRuns)
{
    // The group box and the version text are never looked up. However many
    // controls are missing, the start error is told once.
    struct Missing {
        int id;
        int otherId;
        bool reported;
    };
    // An otherId of 0 means that only one control is missing. The pair of two looked-up controls
    // shows that two failures still give one box. The loop below adds a case for each row of the
    // look-up table.
    std::vector<Missing> cases = {
        {IDC_SETTINGS_GROUP, 0, false},
        {IDC_VERSION_TEXT, 0, false},
        {IDC_TASKBAR_ENABLE, IDC_RESTORE_ALL, true},
        {IDC_SETTINGS_GROUP, IDC_VERSION_TEXT, false},
    };
    for (const ControlLookup& lookup : kControlLookups)
        cases.push_back({lookup.id, 0, true});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " and " << c.otherId);
        sim::Reset();
        // All cases share one SetUp, so each starts by emptying the handles that the case before
        // it filled.
        gControls = ControlHandles{};
        RegisterMainDialog(c.id, c.otherId);
        const HWND dialog = Create();
        ASSERT_NE(dialog, nullptr);
        ExpectStartErrorBoxes(dialog, c.reported ? 1 : 0);
        EXPECT_EQ(sim::PostedQuitCode(), c.reported ? 0 : -1);
        EXPECT_TRUE(LoadingRan());
    }
}

// The template is complete here, so box and quit can only come from the failed allocation. The
// dialog is created all the same.
TEST_F(SettingsDialogTest, FailedLoadingGivesOneBoxAndAQuit)
{
    RegisterMainDialog();
    // With an empty store the loading's first buffer is its own percent text.
    sim::FailAllocation(1);
    const HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);
    ExpectStartErrorBoxes(dialog, 1);
    EXPECT_EQ(sim::PostedQuitCode(), 0);
}

TEST_F(SettingsDialogTest, BothCausesGiveTwoBoxesBeforeTheOneQuit)
{
    RegisterMainDialog(IDC_APPLY_NOW);
    sim::FailAllocation(1);
    sim::ClearCallLog();
    const HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);
    // Missing controls share one box among themselves, but a failed loading adds its own: one for
    // the absent button, one for the allocation.
    ExpectStartErrorBoxes(dialog, 2);
    EXPECT_EQ(sim::PostedQuitCode(), 0);

    // A message box returns at once when a quit request is waiting, so the
    // request comes after the last box.
    std::vector<std::string> boxesAndQuit;
    for (const std::string& call : sim::CallLog()) {
        if (call == "MessageBoxW" || call == "PostQuitMessage")
            boxesAndQuit.push_back(call);
    }
    // Comparing the whole filtered list also proves that quit is posted once, not once for each
    // cause.
    EXPECT_EQ(boxesAndQuit,
              (std::vector<std::string>{"MessageBoxW", "MessageBoxW", "PostQuitMessage"}));
}

TEST_F(SettingsDialogTest, MessageTable)
{
    RegisterMainDialog();
    const HWND dialog = Create();
    ASSERT_NE(dialog, nullptr);
    const LPARAM slider = reinterpret_cast<LPARAM>(gControls.taskbarSlider);
    const LPARAM stranger = reinterpret_cast<LPARAM>(sim::CreateTopLevel(L"Stranger"));
    // The result is TRUE where the procedure has dealt with the message and FALSE where it leaves
    // it to the dialog manager. A scroll message gets TRUE whoever sent it, even with no sender.
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        INT_PTR result;
    } cases[] = {
        {"command from the real-time box", WM_COMMAND, IDC_REALTIME_ENABLE, 0, TRUE},
        {"command from apply now", WM_COMMAND, MAKEWPARAM(IDC_APPLY_NOW, 0), 0, TRUE},
        {"command from the keeper's box", WM_COMMAND, IDC_KEEP_ENABLE, 0, TRUE},
        {"thumb position from the slider", WM_HSCROLL, TB_THUMBPOSITION, slider, TRUE},
        {"end of track without a sender", WM_HSCROLL, TB_ENDTRACK, 0, TRUE},
        {"thumb track from a stranger", WM_HSCROLL, TB_THUMBTRACK, stranger, TRUE},
        {"paint", 0x000F, 0, 0, FALSE},
        {"mouse move", 0x0200, 0, 0, FALSE},
        {"set icon", WM_SETICON, ICON_BIG, 0, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The procedure is called directly, so the value is its own answer and not one that the
        // dialog manager made of it. The cases run in turn on one dialog.
        EXPECT_EQ(SettingsDialogProc(dialog, c.message, c.wParam, c.lParam), c.result);
    }
    for (const int id : kIgnoredCommandIds) {
        SCOPED_TRACE(testing::Message() << "command from id " << id);
        EXPECT_EQ(SettingsDialogProc(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0), FALSE);
    }
    // None of the messages above may close the dialog or ask for the end.
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(sim::PostedQuitCode(), -1);
}

TEST_F(SettingsDialogTest, ClosingDestroysTheDialogAndPostsQuitZero)
{
    // The close button and Alt+F4 send WM_CLOSE; the dialog manager answers Esc
    // with IDCANCEL, whatever control has the focus.
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0},
        {"IDCANCEL", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"IDCANCEL with another notification", WM_COMMAND, MAKEWPARAM(IDCANCEL, 0xFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Reset();
        RegisterMainDialog();
        const HWND dialog = Create();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(gSettingsDialog, dialog);
        EXPECT_EQ(SettingsDialogProc(dialog, c.message, c.wParam, 0), TRUE);
        EXPECT_FALSE(IsWindow(dialog));
        // The handle has to be cleared with the window, because the message loop uses it to offer
        // keys to the dialog.
        EXPECT_EQ(gSettingsDialog, nullptr) << "the destroyed dialog is still offered the keys";
        EXPECT_EQ(sim::PostedQuitCode(), 0);
        EXPECT_TRUE(sim::MessageBoxes().empty());
    }
}

}  // namespace
