// A change of a window's opacity that holds its caller at most one bound,
// whatever the window's thread does.
//
// A window of another thread gets its style change as a message sent to that
// thread, and the sender waits without end for the answer. Each such change
// therefore runs on a helper thread of its own slot while the caller waits for
// it at most kChangeBoundMilliseconds, letting in the messages that other
// threads send it meanwhile. A change still running after the bound stays in
// its slot, pending, until the window's thread lets it end. The table has a
// fixed number of slots; each keeps its helper for the next change and has it
// replaced only after it was stuck and has ended.
#pragma once

#include "opacity.h"

#include <windows.h>

// Helpers, and so changes of other threads that can be running at once.
constexpr int kChangeSlots = 16;

// The longest that a change holds its caller: answer check, style and alpha.
constexpr DWORD kChangeBoundMilliseconds = 1000;

// Gives the window `percent` unless it has it already; true once that is so.
// False, with nothing sent, when a change of a window of the same thread is
// still running (for this window, `percent` is then the value that change ends
// with); when the window's thread did not answer within the bound; when the
// change did not end within the bound; and when every slot is taken or no
// helper could be started. With `onePerPass` a thread that answered or failed
// to answer in the current pass is not asked again. `setLayered` is null only
// for 100.
bool ChangeWindowOpacity(HWND hwnd, OpacityPercent percent,
                         SetLayeredWindowAttributesProc setLayered, bool onePerPass);

// Starts a pass: the threads' answers of the pass before are forgotten.
void BeginChangePass();

// Ends the helpers that wait for work, each within the bound, and has the
// pending ones end once their change is over. For the end of a program, after
// its other threads have stopped changing windows.
void EndWindowChanges();
