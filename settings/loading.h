// Loading the stored settings into the state and the dialog, once, at WM_INITDIALOG.
#pragma once

// True when the loading ran to its end; false when memory ran out on its way.
bool LoadSettingsIntoDialog();

// After Windows' policy client has written the policy keys anew: every value
// that policy may set read again, with policy's over the user's own, and shown
// with its control's state, storing nothing. False when memory ran out.
bool ReloadPolicySettings();
