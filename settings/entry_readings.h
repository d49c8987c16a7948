// What a log-on entry's text may start. The shells that start the entries do
// not read them alike: Explorer hands each to the shell's own start routine,
// which expands environment strings and splits off arguments its own way, and
// others expand the text and give it to CreateProcessW. So an entry is read
// in every way that one of them may read it, and a judgement of it holds for
// all of those readings.
#pragma once

#include "text.h"

#include <windows.h>

// Yes when some reading of `entry` names the file `path`.
Answer EntryNamesFile(LPCWSTR entry, LPCWSTR path);

// Yes when the file that `entry` names is surely gone: the entry is an
// absolute path without environment strings, and none of its readings names
// a file that is there.
Answer EntryFileGone(LPCWSTR entry);

// Yes when some file that is there is named by a reading of each entry, so
// that both could start that one file.
Answer EntriesShareFile(LPCWSTR first, LPCWSTR second);
