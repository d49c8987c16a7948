// Control ids whose WM_COMMAND reaches no operation: the dialog procedure
// answers FALSE and nothing changes. The controls that take no command, the
// gaps between the ids that do, and ids beyond them.
#pragma once

#include "resource.h"

inline constexpr int kIgnoredCommandIds[] = {
    0,    2,    IDC_SETTINGS_GROUP, IDC_VERSION_TEXT, IDC_STARTMENU_UNSUPPORTED, IDC_TASKBAR_PERCENT,
    1020, 1026, 1030, IDC_TASKBAR_SLIDER, IDC_STARTMENU_SLIDER, 1040, 1044, 0xFFFF,
};
