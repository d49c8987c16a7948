// Opacity cases that need the stand-in: a missing SetLayeredWindowAttributes
// and the calls the primitive is allowed to make.
#include "opacity.h"
#include "window_change.h"

#include "sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class OpacityTest : public testing::Test {
protected:
    void SetUp() override { sim::Reset(); }
};

TEST_F(OpacityTest, MissingLayeredAttributesLeavesTheWindowAlone)
{
    const HWND tray = sim::CreateTopLevel(L"Shell_TrayWnd");
    sim::HideLayeredAttributes();
    EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
    EXPECT_FALSE(ApplyOpacityToWindow(tray, 0));
    EXPECT_EQ(GetWindowLongW(tray, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_EQ(sim::LayeredCalls(tray), 0);
    // 100 needs no look-up and still works on a window left layered before.
    SetWindowLongW(tray, GWL_EXSTYLE, WS_EX_LAYERED);
    EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 100));
    EXPECT_EQ(GetWindowLongW(tray, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST_F(OpacityTest, NoWindowCallsNothingButTheLookUps)
{
    sim::ClearCallLog();
    EXPECT_FALSE(ApplyOpacityToClass(L"DV2ControlHost", 75));
    // The shell's registered desktop first, then the desktop by its class,
    // whose program owns the shell's windows; there is neither.
    EXPECT_EQ(sim::CallLog(), (std::vector<std::string>{"GetShellWindow", "FindWindowW",
                                                        "FindWindowW", "IsWindow"}));
}

TEST_F(OpacityTest, EntriesAreLookedUpOnceAtTheStartAndTheCallsComeInTheirOrder)
{
    (void)sim::CreateTopLevel(L"Shell_TrayWnd");
    sim::ClearCallLog();
    StartWindowChanges();
    EXPECT_EQ(sim::CallLog(), (std::vector<std::string>{"GetModuleHandleW", "GetProcAddress",
                                                        "GetModuleHandleW", "GetProcAddress"}));
    sim::ClearCallLog();
    EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
    EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
    const std::vector<std::string> lookUp = {"GetShellWindow", "FindWindowW", "FindWindowW",
                                             "IsWindow"};
    std::vector<std::string> expected = lookUp;
    // one call tells that the window is not layered with the alpha
    for (const char* call : {"GetLayeredWindowAttributes", "GetWindowLongW", "SetWindowLongW",
                             "SetLayeredWindowAttributes"})
        expected.push_back(call);
    // the second call finds the window as it is to be, and sends it nothing
    expected.insert(expected.end(), lookUp.begin(), lookUp.end());
    expected.push_back("GetLayeredWindowAttributes");
    EXPECT_EQ(sim::CallLog(), expected);
}

TEST_F(OpacityTest, HundredNeitherLooksUpNorSetsAttributes)
{
    sim::CreateTopLevel(L"Shell_TrayWnd", WS_EX_LAYERED | WS_EX_TOOLWINDOW);
    sim::ClearCallLog();
    EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 100));
    EXPECT_EQ(sim::CallLog(),
              (std::vector<std::string>{"GetShellWindow", "FindWindowW", "FindWindowW",
                                        "IsWindow", "GetWindowLongW", "GetWindowLongW",
                                        "SetWindowLongW"}));
    EXPECT_EQ(GetWindowLongW(FindWindowW(L"Shell_TrayWnd", nullptr), GWL_EXSTYLE),
              WS_EX_TOOLWINDOW);
}

TEST_F(OpacityTest, WindowOfAnotherProgramIsAskedToAnswerBeforeItIsChanged)
{
    const HWND tray = sim::CreateTopLevel(L"Shell_TrayWnd");
    sim::OwnByOtherProgram(tray);
    sim::ClearCallLog();
    EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 70));
    // The change itself runs on a helper thread, started once for many changes.
    std::vector<std::string> calls = sim::CallLog();
    calls.erase(std::remove(calls.begin(), calls.end(), "CreateThread"), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"GetShellWindow", "FindWindowW", "FindWindowW",
                                               "IsWindow", "GetLayeredWindowAttributes",
                                               "SendMessageTimeoutW",
                                               "GetWindowLongW", "SetWindowLongW",
                                               "SetLayeredWindowAttributes"}));
    BYTE alpha = 0;
    EXPECT_TRUE(sim::LayeredAlpha(tray, &alpha));
    EXPECT_EQ(alpha, 179);
    EXPECT_TRUE(ApplyOpacityToWindow(tray, 100));
    EXPECT_EQ(GetWindowLongW(tray, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
}

TEST_F(OpacityTest, WindowWhoseThreadDoesNotAnswerIsLeftAloneAndFails)
{
    const HWND tray = sim::CreateTopLevel(L"Shell_TrayWnd", WS_EX_LAYERED);
    (void)SetLayeredWindowAttributes(tray, 0, 100, LWA_ALPHA);
    sim::OwnByOtherProgram(tray, false);
    for (const OpacityPercent percent : {0, 70, 100}) {
        SCOPED_TRACE(testing::Message() << "percent " << static_cast<int>(percent));
        sim::ClearCallLog();
        EXPECT_FALSE(ApplyOpacityToClass(L"Shell_TrayWnd", percent));
        const std::vector<std::string> calls = sim::CallLog();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "SendMessageTimeoutW"), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetWindowLongW"), 0);
        EXPECT_EQ(calls.back(), "SendMessageTimeoutW");
        BeginChangePass();
        EXPECT_FALSE(ApplyOpacityToWindow(tray, percent));
    }
    BYTE alpha = 0;
    EXPECT_TRUE(sim::LayeredAlpha(tray, &alpha));
    EXPECT_EQ(alpha, 100);
    EXPECT_EQ(sim::LayeredCalls(tray), 1);
}

TEST_F(OpacityTest, AlphaIsPercentTimes255Over100RoundedUp)
{
    const HWND own = sim::CreateTopLevel(L"Notepad");
    // The alpha that a change of the window writes.
    const auto written = [own](int percent) {
        EXPECT_TRUE(ApplyOpacityToWindow(own, static_cast<OpacityPercent>(percent)));
        BYTE alpha = 0;
        return sim::LayeredAlpha(own, &alpha) ? static_cast<int>(alpha) : -1;
    };
    const struct {
        int percent;
        int fadeLevel;
        int alpha;
    } cases[] = {
        {0, 255, 0},   {1, 252, 3},   {10, 229, 26}, {25, 191, 64},  {40, 153, 102},
        {50, 127, 128}, {70, 76, 179}, {75, 63, 192}, {90, 25, 230}, {99, 2, 253},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(FadeLevel(static_cast<OpacityPercent>(c.percent)), c.fadeLevel);
        EXPECT_EQ(written(c.percent), c.alpha);
    }
    // Rounded up everywhere below 100: the alpha reaches percent * 255 / 100,
    // and one less would fall short of it.
    for (int percent = 0; percent < 100; ++percent) {
        const int alpha = written(percent);
        EXPECT_GE(alpha * 100, percent * 255) << percent;
        EXPECT_LT((alpha - 1) * 100, percent * 255) << percent;
    }
    EXPECT_EQ(FadeLevel(100), 0);
}

}  // namespace

namespace {

TEST_F(OpacityTest, TheShellsOwnWindowOfTheClassIsChangedNotANewerOneOfAnotherProgram)
{
    const struct {
        const char* what;
        bool desktop;     // the shell's "Progman"
        bool shellsTray;  // a taskbar of the shell, older than the other program's
        int changed;      // 0: the shell's, 1: the other program's
    } cases[] = {
        {"the shell's own, though older", true, true, 0},
        {"without a desktop, the newest", false, true, 1},
        {"the shell has none: the other program's", true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Reset();
        HWND trays[2] = {nullptr, nullptr};
        if (c.desktop)
            sim::OwnByProgramThread(sim::CreateTopLevel(L"Progman"), 1, 0);
        if (c.shellsTray) {
            trays[0] = sim::CreateTopLevel(L"Shell_TrayWnd");
            sim::OwnByProgramThread(trays[0], 1, 0);
        }
        trays[1] = sim::CreateTopLevel(L"Shell_TrayWnd");
        sim::OwnByProgramThread(trays[1], 2, 0);
        EXPECT_TRUE(ApplyOpacityToClass(L"Shell_TrayWnd", 60));
        for (int i = 0; i < 2; ++i) {
            BYTE alpha = 0;
            const bool layered = trays[i] != nullptr && sim::LayeredAlpha(trays[i], &alpha);
            EXPECT_EQ(layered, i == c.changed) << "taskbar " << i;
        }
    }
    (void)FinishWindowChanges();
}

}  // namespace
