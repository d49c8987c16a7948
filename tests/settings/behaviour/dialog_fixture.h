// A settings dialog that the stand-in builds from the controls of IDD_MAIN, with
// a dialog procedure that routes commands and scrolls as the program's does, and
// the readers that the cases look at the store and the controls with.
#pragma once

#include "control_handles.h"
#include "settings_state.h"

#include "sim.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

extern const char kAbsent[];

class SettingsDialogTest : public testing::Test {
protected:
    // A fresh Windows XP with an empty store, a taskbar and a start menu, the
    // dialog created and its controls looked up; nothing loaded yet.
    void SetUp() override;
    // No key handle left open, no message box shown, no text buffer left.
    void TearDown() override;

    // The loading, as at the dialog's creation, on what the store holds now.
    bool Load();
    // The user moves the thumb to `position`; the slider tells the dialog.
    void Slide(HWND slider, int position, WORD code = TB_THUMBTRACK);
    // A click on a check box or push button, as the control handles it.
    void Click(HWND control);
    LRESULT Command(int id, WORD notification = 0);

    HWND dialog_ = nullptr;
    HWND taskbar_ = nullptr;
    HWND startMenu_ = nullptr;
    int liveArraysAtStart_ = 0;
};

// The settings value's text under SettingsKey, or kAbsent.
std::string Stored(LPCWSTR name);
void Store(LPCWSTR name, LPCWSTR text);
// The autostart entry's text, or kAbsent.
std::string AutoStartEntry();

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
