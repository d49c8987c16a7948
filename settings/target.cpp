#include "target.h"

#include <commctrl.h>

const Target kTaskbarTarget = {
    kTaskbarNames,
    70,
    kLegacyTaskbarPercentValue,
    gSettings.taskbarPercent,
    gSettings.taskbarEnabled,
    gSettings.taskbarPending,
    gControls.IDC_TASKBAR_ENABLE,
    gControls.IDC_TASKBAR_LABEL,
    gControls.IDC_TASKBAR_SLIDER,
    gControls.IDC_TASKBAR_PERCENT,
};

const Target kStartMenuTarget = {
    kStartMenuNames,
    75,
    nullptr,
    gSettings.startMenuPercent,
    gSettings.startMenuEnabled,
    gSettings.startMenuPending,
    gControls.IDC_STARTMENU_ENABLE,
    gControls.IDC_STARTMENU_LABEL,
    gControls.IDC_STARTMENU_SLIDER,
    gControls.IDC_STARTMENU_PERCENT,
};

const Target* const kTargets[2] = {&kTaskbarTarget, &kStartMenuTarget};

void MoveThumb(const Target& target, OpacityPercent percent)
{
    (void)SendMessageW(target.slider, TBM_SETPOS, TRUE, percent);
}
