#include "shell_restart.h"

#include "commands.h"
#include "shell_windows.h"

namespace {

// 0 until registered, and after a failed registration.
UINT gTaskbarCreated = 0;

}  // namespace

void RegisterTaskbarCreated()
{
    gTaskbarCreated = RegisterWindowMessageW(kTaskbarCreatedMessage);
}

bool AnswerTaskbarCreated(UINT message)
{
    // Without a number of its own the message would be taken for WM_NULL.
    if (gTaskbarCreated == 0 || message != gTaskbarCreated)
        return false;
    // Only the switched-on targets are applied; on Windows 2000 the start menu's
    // switch is off. Nobody looks at the answer of a broadcast.
    (void)ApplyNow();
    return true;
}
