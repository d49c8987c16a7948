#include "shell_targets.h"

#include "applier.h"
#include "shell_windows.h"
#include "system_version.h"
#include "target_names.h"
#include "window_change.h"

namespace {

struct ShellTarget {
    const TargetNames* names;
    HWND hwnd;  // the window it was last applied to or looked up as; null: none
    // Not made for `hwnd`: tried again.
    bool open;
    // The last try asked `hwnd` for `percent` and was turned away: a helper
    // may still make it.
    bool asked;
    OpacityPercent percent;
};

ShellTarget gTargets[] = {
    {&kTaskbarNames, nullptr, false, false, 0},
    {&kStartMenuNames, nullptr, false, false, 0},
};

// The tries run from `gTriesFrom` for kShellTriesMilliseconds; the next is due
// kShellTryMilliseconds after `gLastTry`.
bool gTrying = false;
DWORD gTriesFrom = 0;
DWORD gLastTry = 0;

int TargetCount()
{
    return StartMenuSupported() ? 2 : 1;
}

void Apply(ShellTarget& target)
{
    HWND hwnd = nullptr;
    OpacityPercent percent = 0;
    const TargetOutcome outcome = ApplyTarget(*target.names, &hwnd, &percent);
    if (outcome == TargetOutcome::Applied)
        CountSuccess();
    if (outcome != TargetOutcome::NotApplied)
        target.hwnd = hwnd;
    target.open = outcome == TargetOutcome::WindowMissing || outcome == TargetOutcome::Failed;
    target.asked = outcome == TargetOutcome::Failed;
    target.percent = percent;
}

void Try(ShellTarget& target)
{
    if (target.asked && IsWindow(target.hwnd)) {
        if (ChangesRunForThreadOf(target.hwnd))
            return;  // still to come: not asked twice
        // Made after its caller was turned away: the window changes count it.
        if (HasOpacity(target.hwnd, target.percent)) {
            target.open = false;
            target.asked = false;
            return;
        }
    }
    Apply(target);
}

bool AnyOpen()
{
    for (int i = 0; i < TargetCount(); ++i) {
        if (gTargets[i].open)
            return true;
    }
    return false;
}

bool TriesLeft(DWORD now)
{
    return AnyOpen() && now - gTriesFrom < kShellTriesMilliseconds;
}

// Makes the tries that are due; answers the milliseconds until the next one,
// INFINITE once none is left.
DWORD TryDueShellTargets()
{
    DWORD now = GetTickCount();
    if (gTrying && now - gLastTry >= kShellTryMilliseconds && TriesLeft(now)) {
        for (int i = 0; i < TargetCount(); ++i) {
            if (gTargets[i].open)
                Try(gTargets[i]);
        }
        now = GetTickCount();
        gLastTry = now;
    }
    gTrying = gTrying && TriesLeft(now);
    if (!gTrying)
        return INFINITE;
    const DWORD due = kShellTryMilliseconds - (now - gLastTry);
    const DWORD end = kShellTriesMilliseconds - (now - gTriesFrom);
    return due < end ? due : end;
}

}  // namespace

void ApplyShellTargets()
{
    gTriesFrom = GetTickCount();
    for (int i = 0; i < TargetCount(); ++i)
        Apply(gTargets[i]);
    gTrying = true;
    gLastTry = GetTickCount();
}

DWORD TryWithinPause(DWORD start, DWORD milliseconds)
{
    DWORD left = TryDueShellTargets();
    if (milliseconds == INFINITE)
        return left;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds)
        return 0;
    return milliseconds - elapsed < left ? milliseconds - elapsed : left;
}

void PauseTrying(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD left = TryWithinPause(start, milliseconds);
        if (left == 0 || left == INFINITE)
            return;
        Sleep(left);
    }
}

void NoteShellWindows()
{
    for (int i = 0; i < TargetCount(); ++i) {
        if (!gTargets[i].open)
            gTargets[i].hwnd = FindShellWindow(gTargets[i].names->windowClass);
    }
}

// A shell that starts again makes its taskbar and start menu anew, opaque and
// under new handles. Once a target is made for its handle it is left alone, so
// that nothing undoes what the user sets then; another program's window of
// the same class is no new shell window.
void TryShellTargetsInPass()
{
    for (int i = 0; i < TargetCount(); ++i) {
        ShellTarget& target = gTargets[i];
        const HWND seen = FindShellWindow(target.names->windowClass);
        if (seen != target.hwnd) {
            target.hwnd = seen;
            target.open = true;
            target.asked = false;
        }
        if (target.open && seen != nullptr)
            Try(target);
    }
}
