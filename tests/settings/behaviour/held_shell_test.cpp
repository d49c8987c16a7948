// The dialog beside a shell whose taskbar holds its style change for seconds:
// every button and the shell's "TaskbarCreated" return within the change's
// bound, the dialog keeps answering what other threads send it meanwhile, and
// the taskbar ends with the last value asked for.
#include "dialog_fixture.h"

#include "commands.h"
#include "shell_restart.h"
#include "window_changes.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

std::atomic<bool> gStyleChangeStarted{false};

void NoteStyleChange(const char* name)
{
    if (std::string(name) == "SetWindowLongW")
        gStyleChangeStarted = true;
}

class HeldShellTest : public SettingsDialogTest {
protected:
    void SetUp() override
    {
        SettingsDialogTest::SetUp();
        RegisterTaskbarCreated();
        ASSERT_TRUE(Open());
        sim::OwnByProgramThread(taskbar_, 1, 0);
        sim::OwnByProgramThread(startMenu_, 1, 1);
        sim::BlockStyleChange(taskbar_, 3000);
    }
    void TearDown() override
    {
        sim::OnCall(nullptr);
        EXPECT_TRUE(EndHelpersWithinBound()) << "a change did not end with its window";
        SettingsDialogTest::TearDown();
    }
};

TEST_F(HeldShellTest, ButtonsReturnAndTheTaskbarEndsWithTheLastValueAskedFor)
{
    EXPECT_FALSE(ApplyNow()) << "the held change was waited for";
    EXPECT_EQ(Alpha(startMenu_), 192) << "a window of another thread of the shell";
    EXPECT_EQ(Alpha(taskbar_), -1);
    EXPECT_TRUE(ApplyRecommended());
    EXPECT_TRUE(RestoreAll());
    EXPECT_EQ(Stored(L"Taskbar_Percents"), "100");
    EXPECT_EQ(Alpha(startMenu_), -1);
    ASSERT_TRUE(EndHelpersWithinBound());
    EXPECT_EQ(Alpha(taskbar_), -1) << "an older value than the last one asked for";
}

TEST_F(HeldShellTest, TheShellsBroadcastIsServedWhileAChangeOfTheDialogWaits)
{
    const HWND dialog = dialog_;
    HWND newTaskbar = nullptr;
    std::atomic<bool> served{false};
    gStyleChangeStarted = false;
    sim::OnCall(NoteStyleChange);
    // A new shell with a taskbar of its own, which tells the dialog so while
    // the dialog waits for the old taskbar's change.
    std::thread shell([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!gStyleChangeStarted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        newTaskbar = sim::CreateTopLevel(L"Shell_TrayWnd");
        sim::OwnByProgramThread(newTaskbar, 2, 0);
        served = sim::SendFromOtherThread(dialog, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    });
    EXPECT_FALSE(ApplyNow());
    shell.join();
    EXPECT_TRUE(served) << "the dialog let no sent message in while it waited";
    EXPECT_EQ(Alpha(newTaskbar), 179);
}

}  // namespace
