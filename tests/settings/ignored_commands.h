// Control ids whose WM_COMMAND reaches no operation: the dialog procedure
// answers FALSE and nothing changes. IDOK, which Enter sends where no push
// button has the focus, the controls that take no command, the gaps between
// the ids that do, and ids beyond them.
#pragma once

#include "resource.h"

#include <windows.h>

inline constexpr int kIgnoredCommandIds[] = {
    0,    IDOK, IDC_SETTINGS_GROUP, IDC_VERSION_TEXT, IDC_STARTMENU_UNSUPPORTED, IDC_TASKBAR_PERCENT,
    1020, 1026, 1030, IDC_TASKBAR_SLIDER, IDC_STARTMENU_SLIDER, 1040, 1044, 0xFFFF,
};
