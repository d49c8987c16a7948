// The controls of IDD_MAIN and IDD_MAIN_ENGLISH as the stand-in builds them,
// for the host tests.
#pragma once

#include "sim.h"

#include <vector>

// IDD_MAIN as settings_dialog.rc states it: the dialog's styles and its
// controls in template order. The build writes this function from the
// resource script.
const sim::DialogTemplate& MainDialogTemplate();
// IDD_MAIN_ENGLISH likewise.
const sim::DialogTemplate& EnglishDialogTemplate();

// Registers both templates with every control but `missingId` and
// `otherMissingId` (0: none missing).
void RegisterMainDialog(int missingId = 0, int otherMissingId = 0);
