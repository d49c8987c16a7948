// A whole run on a desktop where a program has stopped: its windows, the
// taskbar among them, are left alone and not counted, and the run still ends
// once the taskbar's minute of tries is over.
#include "applier_test.h"

namespace {

using applier_test::ApplierTest;

// The checks sent before the first pause: the application's and the pass's.
int gChecksBeforeTheTries = -1;

void NoteChecksAtTheFirstPause(DWORD)
{
    if (gChecksBeforeTheTries < 0)
        gChecksBeforeTheTries = ApplierTest::CountCalls("SendMessageTimeoutW");
}

TEST_F(ApplierTest, WindowsWhoseThreadDoesNotAnswerAreSkippedAndNotCounted)
{
    const HWND tray = CreateLeftover(L"Shell_TrayWnd");
    const HWND startMenu = CreateLeftover(L"DV2ControlHost");
    const HWND stopped = CreateLeftover(L"Notepad");
    const HWND answering = CreateLeftover(L"Notepad");
    const HWND own = CreateLeftover(L"Notepad");
    sim::OwnByOtherProgram(tray, false);
    sim::OwnByOtherProgram(startMenu);
    sim::OwnByOtherProgram(stopped, false);
    sim::OwnByOtherProgram(answering);
    StoreEverythingOn();
    gChecksBeforeTheTries = -1;
    sim::OnSleep(NoteChecksAtTheFirstPause);

    // The start menu, two windows of the pass and the pass itself.
    EXPECT_EQ(RunDeriza(), 1 + 2 + 1);
    sim::OnSleep(nullptr);
    EXPECT_EQ(Look(tray), "untouched");
    EXPECT_EQ(Look(startMenu), "alpha 192");
    EXPECT_EQ(Look(stopped), "untouched");
    EXPECT_EQ(Look(answering), "alpha 102");
    EXPECT_EQ(Look(own), "alpha 102");
    // The two targets and the two windows of other programs; never the own one.
    EXPECT_EQ(gChecksBeforeTheTries, 1 + 1 + 1 + 1);
}

}  // namespace
