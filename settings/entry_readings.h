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

// Yes when the file that `entry` names is surely gone: the entry is a path
// on a fixed local drive without environment strings, and the look-up of
// each of its readings says that no such file is there. An entry on a share,
// on a network, removable or CD drive, or on a letter without a drive is
// never gone, nor is one whose look-up fails in another way.
Answer EntryFileGone(LPCWSTR entry);

// Yes when some file that is there is named by a reading of each entry, so
// that both could start that one file.
Answer EntriesShareFile(LPCWSTR first, LPCWSTR second);
