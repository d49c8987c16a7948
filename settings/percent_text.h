// A percentage as text: "%d" for the store, then "%d%%" beside its slider.
#pragma once

#include "opacity.h"
#include "text.h"

#include <windows.h>

// One buffer serves both texts, each replacing the one before.
class PercentText {
public:
    // False when memory ran out; the other calls may then not be made.
    bool Allocate();

    // Under kSettingsKey in the user's hive; true when the value was written.
    // A value that policy sets is not.
    bool Store(LPCWSTR valueName, OpacityPercent percent);
    void Show(HWND control, OpacityPercent percent);

private:
    TextHolder buffer_;
    WCHAR* text_ = nullptr;
};
