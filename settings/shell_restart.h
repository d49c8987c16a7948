// A shell that starts again makes its taskbar and start menu anew, opaque, and
// then tells every top-level window so with the registered message
// "TaskbarCreated".
#pragma once

#include <windows.h>

// Registers the shell's message; once, before the dialog exists.
void RegisterTaskbarCreated();

// For the shell's message: gives the new windows what the dialog shows now, as
// ApplyNow does, and answers true. False for every other message.
bool AnswerTaskbarCreated(UINT message);
