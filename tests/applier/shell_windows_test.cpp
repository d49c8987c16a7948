// Another program's window of the taskbar's class beside the shell's own, as
// other shells and tray tools make them: the shell's taskbar gets its target
// and never the general opacity; the other window is left out of the pass.
// The shell is told by the desktop window it registered, not by the class of
// a desktop window that another program may make above it.
#include "applier_test.h"

#include "window_change.h"

#include <string>
#include <vector>

namespace {

using applier_test::ApplierTest;

HWND gShellDesktop = nullptr;
HWND gShellTray = nullptr;
HWND gForeignTray = nullptr;
std::vector<int> gTrayAlphas;
// Layered calls made for the other program's windows that came in a pause.
int gForeignCalls = 0;

class ApplierShellWindowsTest : public ApplierTest {
protected:
    void SetUp() override
    {
        ApplierTest::SetUp();
        gShellDesktop = CreateLeftover(L"Progman");
        sim::OwnByProgramThread(gShellDesktop, 1, 0);
        gShellTray = CreateLeftover(L"Shell_TrayWnd");
        sim::OwnByProgramThread(gShellTray, 1, 0);
        sim::OwnByProgramThread(CreateLeftover(L"Notepad"), 3, 0);
        gForeignTray = ForeignTray();
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"60");
        Store(L"General_Enable", L"True");
        Store(L"General_Percents", L"50");
    }
    void TearDown() override
    {
        (void)FinishWindowChanges();
        ApplierTest::TearDown();
    }

    // Newer than the shell's, so that FindWindowW answers it.
    static HWND ForeignTray()
    {
        const HWND hwnd = CreateLeftover(L"Shell_TrayWnd");
        sim::OwnByProgramThread(hwnd, 2, 0);
        return hwnd;
    }
};

TEST_F(ApplierShellWindowsTest, ASinglePassLeavesBothTaskbarsOutAndTheTargetGoesToTheShells)
{
    Store(L"General_Rate", L"0");
    // The shell's taskbar, the other program's window and the pass itself.
    EXPECT_EQ(RunDeriza(), 1 + 1 + 1);
    EXPECT_EQ(Look(gShellTray), "alpha 153");
    EXPECT_EQ(Look(gForeignTray), "untouched");
}

TEST_F(ApplierShellWindowsTest, AnotherProgramsDesktopAboveTheShellsDecidesNothing)
{
    ASSERT_TRUE(SetShellWindow(gShellDesktop));
    const HWND foreignDesktop = CreateLeftover(L"Progman");
    sim::OwnByProgramThread(foreignDesktop, 2, 0);
    Store(L"General_Rate", L"0");
    EXPECT_EQ(RunDeriza(), 1 + 1 + 1);
    EXPECT_EQ(Look(gShellTray), "alpha 153");
    EXPECT_EQ(Look(gForeignTray), "untouched");
    EXPECT_EQ(Look(foreignDesktop), "untouched");
}

// In each pause the other program's window goes or comes again.
void ToggleForeignTray(DWORD)
{
    BYTE alpha = 0;
    gTrayAlphas.push_back(sim::LayeredAlpha(gShellTray, &alpha) ? alpha : -1);
    if (gForeignTray != nullptr) {
        gForeignCalls += sim::LayeredCalls(gForeignTray);
        (void)DestroyWindow(gForeignTray);
        gForeignTray = nullptr;
    } else {
        gForeignTray = sim::CreateTopLevel(L"Shell_TrayWnd");
        sim::OwnByProgramThread(gForeignTray, 2, 0);
    }
}

TEST_F(ApplierShellWindowsTest, AnotherTaskbarThatComesAndGoesNeverTakesTheShellsPlace)
{
    Store(L"General_Rate", L"1");
    gTrayAlphas.clear();
    gForeignCalls = -1;  // the first, made layered before the run
    sim::OnSleep(ToggleForeignTray);
    sim::ThrowOnSleep(6);
    sim::ClearCallLog();
    (void)RunDeriza();
    sim::OnSleep(nullptr);
    EXPECT_EQ(gTrayAlphas, std::vector<int>(6, 153));
    // After its target the shell's taskbar is right: nothing is written to it again.
    EXPECT_EQ(sim::LayeredCalls(gShellTray), 2);
    EXPECT_EQ(gForeignCalls, 0);
}

}  // namespace
