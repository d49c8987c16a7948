// A target as the settings program keeps it: the names that both programs
// know it by, its bytes in gSettings and its controls in gControls. There are
// two, the taskbar and the start menu.
#pragma once

#include "control_handles.h"
#include "opacity.h"
#include "settings_state.h"
#include "target_names.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

struct Target {
    const TargetNames& names;
    // The recommended percentage, which is also the start value of the loading.
    OpacityPercent recommendedPercent;
    // Where older releases kept the target's percentage; null when they did not.
    LPCWSTR legacyPercentValue;

    std::atomic<std::uint8_t>& percent;
    std::uint8_t& enabled;
    std::atomic<std::uint8_t>& pending;

    HWND& checkBox;
    HWND& label;
    HWND& slider;
    HWND& percentText;
};

extern const Target kTaskbarTarget;
extern const Target kStartMenuTarget;

// Both, in the order in which every operation handles them.
extern const Target* const kTargets[2];

// Moving the thumb sends no WM_HSCROLL, so the commit that follows is the only one.
void MoveThumb(const Target& target, OpacityPercent percent);
