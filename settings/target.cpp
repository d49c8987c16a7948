#include "target.h"

#include <commctrl.h>

const Target kTaskbarTarget = {
    kTaskbarNames,
    70,
    kLegacyTaskbarPercentValue,
    gSettings.taskbarPercent,
    gSettings.taskbarEnabled,
    gSettings.taskbarPending,
    gControls.taskbarEnable,
    gControls.taskbarLabel,
    gControls.taskbarSlider,
    gControls.taskbarPercent,
};

const Target kStartMenuTarget = {
    kStartMenuNames,
    75,
    nullptr,
    gSettings.startMenuPercent,
    gSettings.startMenuEnabled,
    gSettings.startMenuPending,
    gControls.startMenuEnable,
    gControls.startMenuLabel,
    gControls.startMenuSlider,
    gControls.startMenuPercent,
};

const Target* const kTargets[2] = {&kTaskbarTarget, &kStartMenuTarget};

void MoveThumb(const Target& target, OpacityPercent percent)
{
    (void)SendMessageW(target.slider, TBM_SETPOS, TRUE, percent);
}
