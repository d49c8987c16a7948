// Windows' own policy "Run these programs at user logon", which an
// administrator may use to start the applier instead of its own log-on
// entries. The settings program only reads it: the list belongs to policy.
#pragma once

#include "text.h"

#include <windows.h>

// Yes when an entry of the list, in the machine's hive or the user's, names
// `applierPath` in some reading (see EntryNamesFile).
Answer PolicyRunListNamesFile(LPCWSTR applierPath);
