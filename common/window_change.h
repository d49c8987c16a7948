// A change of a window's opacity that holds its caller at most one bound,
// whatever the window's thread does, and that is never left half done.
//
// A window of another thread gets its style change as a message sent to that
// thread, and the sender waits without end for the answer. The changes of a
// thread's windows are therefore made by a helper thread of that thread's own,
// one after the other, first asking the thread whether it answers at all. A
// caller waits for the first change of a thread at most kChangeBoundMilliseconds
// after the later of its own start and the helper's last progress, letting in
// the messages that other threads send it meanwhile; a change still running
// after the bound runs on, pending. A request for a window of a thread whose
// change runs is queued behind it, with the latest value asked for each
// window, and its caller turned away at once; the queue grows on the heap, so
// nothing asked is dropped but with its thread's failed check, which the
// queued windows share. A change made after its caller was turned away counts
// once, when it is made (SettleWindowChanges, FinishWindowChanges); one whose
// window has gone meanwhile does not count. A program waits for every change
// that it started before it ends, so that no window is left layered without
// its alpha, which Windows does not draw.
#pragma once

#include "layered_attributes.h"

#include <windows.h>

// Threads whose windows can have a change running at once, one helper each;
// the windows of a further thread are turned away.
constexpr int kChangeThreads = 64;

// The longest that a change holds its caller: answer check, style and alpha;
// also the longest that a caller waits for a slot beside helpers that have
// finished no change.
constexpr DWORD kChangeBoundMilliseconds = 1000;

// At the program's start, before any other thread runs: the USER32 entries
// looked up (LookUpLayeredEntries), the changes' lock made and the changes open.
void StartWindowChanges();

// Gives the window `percent` unless it has it already; true once that is so.
// False when the change was not made within the bound (it is then made when
// the window's thread lets it, and counted then); when a change of a window of
// the same thread runs (the window is then queued behind it, and counted when
// made); when the window's thread did not answer within the bound; when the
// window is there and the system did not take the write; when every helper is
// taken past the bound, no helper, table or queue room could be made, or the
// program's end has begun. With `inPass` the caller is a pass
// (BeginChangePass) that has found the window without `percent` already, so
// its attributes are not read again; a thread that answered in the pass is not
// asked again: its windows are handed to its helper without a wait and counted
// when they are made, and a thread that failed to answer is not asked again.
// Beside four helpers that change quickly, a pass waits up to 50 ms for one
// of them to have nothing left to do before it starts a helper for a further
// thread, so that helpers that would only compete are not made.
bool ChangeWindowOpacity(HWND hwnd, OpacityPercent percent, bool inPass);

// True while a helper has changes of the window's thread to make: a change of
// the window that was not made when asked may then still come, and is counted
// when it is made (see SettleWindowChanges). Once false, it has come or never
// will.
bool ChangesRunForThreadOf(HWND hwnd);

// Starts a pass: the threads' answers of the pass before are forgotten.
// SettleWindowChanges ends it.
void BeginChangePass();

// For a program that goes on but has nothing to change for a while, on its
// only thread that changes windows: the windows handed over go on being made,
// the helpers without work end before the call returns, and the others once
// they have nothing left to do. Answers the changes made after their caller was
// turned away since the last call of this or FinishWindowChanges.
int SettleWindowChanges();

// For the end of a program, after its own changes: no new change is taken any
// more, and the call waits without a bound until every change that was started
// has ended and its helper with it, letting in what other threads send. Answers
// the changes made late that SettleWindowChanges has not answered.
int FinishWindowChanges();
