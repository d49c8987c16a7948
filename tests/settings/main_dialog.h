// The controls of IDD_MAIN as the stand-in builds them, for the host tests.
#pragma once

#include "sim.h"

#include <vector>

// The sixteen controls in template order, as settings_dialog.rc states them;
// the build writes this function from the resource script.
const std::vector<sim::ControlTemplate>& MainDialogControls();

// Registers IDD_MAIN with every control but `missingId` (0: none missing).
void RegisterMainDialog(int missingId = 0);
