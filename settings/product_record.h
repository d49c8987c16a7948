// The product record in the machine-wide hive, written at every start.
#pragma once

// The install folder under kMakerKey, the product identifier and the build
// version under kSettingsKey. Failed writes are not noticed: a limited user
// still gets the dialog.
void WriteProductRecord();
