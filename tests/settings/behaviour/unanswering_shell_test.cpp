// The dialog's commands and the real-time worker while the shell has stopped
// answering: the stopped shell's windows are left alone, the rest still works.
#include "dialog_fixture.h"

#include "commands.h"
#include "opacity.h"
#include "realtime_worker.h"

#include <thread>

namespace {

class UnansweringShellTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        ASSERT_TRUE(Open());
        sim::OwnByOtherProgram(taskbar_, false);
        sim::OwnByOtherProgram(startMenu_);
    }
};

TEST_F(UnansweringShellTest, ButtonsApplyWhatAnswersAndReportTheRest)
{
    EXPECT_FALSE(ApplyNow());
    EXPECT_EQ(Alpha(startMenu_), 192);
    // These two answer that they ran, not what was applied.
    EXPECT_TRUE(ApplyRecommended());
    EXPECT_EQ(Alpha(startMenu_), 192);
    EXPECT_EQ(Position(gControls.taskbarSlider), 70);
    EXPECT_TRUE(RestoreAll());
    EXPECT_EQ(Alpha(startMenu_), -1);
    EXPECT_EQ(Stored(L"Taskbar_Percents"), "100");
    EXPECT_EQ(Alpha(taskbar_), -1);
}

void StopAtFirstSleep(DWORD)
{
    RequestWorkerStop();
}

TEST_F(UnansweringShellTest, WorkerSkipsTheStoppedTaskbarAndServesTheStartMenu)
{
    Click(gControls.realTimeEnable);
    Slide(gControls.taskbarSlider, 20);
    Slide(gControls.startMenuSlider, 30);
    sim::OnSleep(StopAtFirstSleep);
    std::thread worker([] { (void)RealTimeWorker(nullptr); });
    worker.join();
    sim::OnSleep(nullptr);
    EXPECT_EQ(Alpha(taskbar_), -1);
    EXPECT_EQ(Alpha(startMenu_), 77);
    EXPECT_EQ(Byte(gSettings.taskbarPending) + Byte(gSettings.startMenuPending), 0);
}

}  // namespace
