// Loading the stored settings into the state and the dialog, once, at WM_INITDIALOG.
#pragma once

// True when the loading ran to its end; false when memory ran out on its way.
bool LoadSettingsIntoDialog();
