// The dialog's controls that the program operates, looked up once at WM_INITDIALOG.
#pragma once

#include <windows.h>

// One field for each control, named after the control's identifier in
// resource.h: without IDC_, in camel case.
struct ControlHandles {
    HWND taskbarEnable;
    HWND startMenuEnable;
    HWND startMenuUnsupported;
    HWND taskbarLabel;
    HWND startMenuLabel;
    HWND taskbarSlider;
    HWND startMenuSlider;
    HWND taskbarPercent;
    HWND startMenuPercent;
    HWND realTimeEnable;
    HWND autoStartEnable;
    HWND applyNow;
    HWND recommended;
    HWND restoreAll;
    HWND keepEnable;
    HWND policyNotice;
};

extern ControlHandles gControls;

struct ControlLookup {
    int id;
    HWND ControlHandles::*field;
};

// Every field with the identifier of its control, in the order of the look-ups.
inline constexpr int kControlCount = sizeof(ControlHandles) / sizeof(HWND);
extern const ControlLookup kControlLookups[kControlCount];
