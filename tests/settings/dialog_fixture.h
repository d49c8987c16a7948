// The program's settings dialog, opened through SettingsDialogProc on a
// template that the stand-in builds from the controls of IDD_MAIN, and the
// readers that the cases look at the store and the controls with.
#pragma once

#include "control_handles.h"
#include "settings_state.h"

#include "sim.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>

extern const char kAbsent[];
// The text of the box that a failed start of the dialog shows.
extern const char kStartErrorText[];

// A fresh Chinese Windows XP as the program finds it at its start: the
// stand-in reset, the settings record and the control handles all 0, Chinese
// texts, the shell's taskbar and start menu, and both templates registered.
// The store is empty.
struct ShellWindows {
    HWND taskbar;
    HWND startMenu;
};
ShellWindows StartFreshSystem();

// After the dialog's creation: true when it reported nothing; false after its
// one box, which must be the start error.
bool OpeningReportedNothing();

class SettingsDialogTest : public testing::Test {
protected:
    // A fresh Windows XP with an empty store, a taskbar and a start menu; the
    // dialog is not open yet, so that a case can seed the store first.
    void SetUp() override;
    // No key handle left open, no value written but REG_SZ text with one
    // terminator, no message box shown but the one that Open reported, no text
    // buffer left; the stand-in's hooks go with the case.
    void TearDown() override;

    // Opens the dialog on what the store holds now: its initialisation looks up
    // the controls and runs the loading. True when it reported nothing; false
    // after its one start-error box. The call log starts empty after it.
    bool Open();
    // The case starts again on a fresh system: what it left is checked as at
    // TearDown, `seed` puts the store, the files and the faults in place, and
    // the dialog opens; the answer is Open's.
    bool Reopen(const std::function<void()>& seed = [] {});

    // The user moves the thumb to `position`; the slider tells the dialog.
    void Slide(HWND slider, int position, WORD code = TB_THUMBTRACK);
    // A click on a check box or push button, as the control handles it.
    void Click(HWND control);
    LRESULT Command(int id, WORD notification = 0);

    HWND dialog_ = nullptr;
    HWND taskbar_ = nullptr;
    HWND startMenu_ = nullptr;

private:
    void StartFresh();
    void CheckWhatTheCaseLeft();

    int liveBlocksAtStart_ = 0;
    std::size_t reportedBoxes_ = 0;
};

// The settings value's text under kSettingsKey, or kAbsent.
std::string Stored(LPCWSTR name);
void Store(LPCWSTR name, LPCWSTR text);
// The machine-wide autostart entry's text, or kAbsent.
std::string AutoStartEntry();
// This user's own autostart entry's text, or kAbsent.
std::string UserAutoStartEntry();
// Mistvane.exe lies in `folder`, given without its trailing backslash.
void PlaceProgramIn(const std::u16string& folder);

std::string Text(HWND control);
bool Checked(HWND control);
bool Enabled(HWND control);
bool Visible(HWND control);
int Position(HWND slider);
// The window's alpha, or -1 when it is not layered.
int Alpha(HWND window);

// A byte of the record as a number, for comparing and printing.
int Byte(const std::atomic<std::uint8_t>& value);

// All eight bytes back to 0, as at program start.
void ClearSettingsState();
