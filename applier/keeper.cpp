#include "keeper.h"

#include "applier.h"
#include "keeper_window.h"
#include "shell_targets.h"
#include "shell_windows.h"
#include "stored_settings.h"
#include "target_names.h"
#include "window_change.h"

HWND gKeeperWindow = nullptr;

namespace {

// An object of the session's own namespace, so that each session has a keeper
// of its own; Windows 2000 without Terminal Services ignores the prefix.
constexpr WCHAR kKeeperObjectName[] = L"Local\\HazeOverdeckKeeper";

enum class KeeperState : BYTE {
    Running,
    Ending,         // closed, or switched off: the program ends as usual
    SessionEnding,  // the process may be ended at any moment
};

HANDLE gKeeperObject = nullptr;
UINT gTaskbarCreated = 0;

// Noted by the window procedure, acted on by the loop.
KeeperState gState = KeeperState::Running;
bool gRestarted = false;
bool gPolicyChanged = false;
// Set by the answer to a policy change, taken by the all-windows pass.
bool gSettingsChanged = false;

// Only notes what came: the shell's broadcast can arrive as a sent message
// while a change of a window waits, where the primitive must not be entered
// again. Windows may end the process at any moment once WM_ENDSESSION with a
// true wParam has been answered.
LRESULT CALLBACK KeeperProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A registered message has no number before run time, so no case of its own.
    if (gTaskbarCreated != 0 && message == gTaskbarCreated) {
        gRestarted = true;
        return 0;
    }
    switch (message) {
    case WM_SETTINGCHANGE:
        if (IsPolicyChange(lParam))
            gPolicyChanged = true;
        return 0;
    case WM_CLOSE:
        if (gState == KeeperState::Running)
            gState = KeeperState::Ending;
        return 0;
    case WM_ENDSESSION:
        if (wParam != FALSE)
            gState = KeeperState::SessionEnding;
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// Neither waits for anything, so both are safe while the session ends.
void CloseKeeper()
{
    if (gKeeperWindow != nullptr)
        (void)DestroyWindow(gKeeperWindow);  // its own window, on its own thread
    if (gKeeperObject != nullptr)
        (void)CloseHandle(gKeeperObject);  // an own handle; the object goes with the last one
    gKeeperWindow = nullptr;
    gKeeperObject = nullptr;
}

// Found (another keeper of this user runs) or refused (ERROR_ACCESS_DENIED:
// another user's keeper in this session): the running keeper stays in charge.
bool TakeKeeperObject()
{
    gKeeperObject = CreateMutexW(nullptr, FALSE, kKeeperObjectName);
    if (gKeeperObject == nullptr)
        return false;
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        return true;
    CloseKeeper();
    return false;
}

bool OpenKeeperWindow()
{
    gTaskbarCreated = RegisterWindowMessageW(kTaskbarCreatedMessage);
    if (gTaskbarCreated == 0)
        return false;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = KeeperProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kKeeperClass;
    if (RegisterClassW(&windowClass) == 0)
        return false;
    // Top-level and never shown: a message-only window gets no broadcast.
    gKeeperWindow = CreateWindowExW(0, kKeeperClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    instance, nullptr);
    return gKeeperWindow != nullptr;
}

// A running keeper reads the store only now, so it follows what the settings
// program stored last and what policy sets now.
void AnswerRestart()
{
    gRestarted = false;
    TextHolder text;
    if (ReadSettingSwitch(kSettingsKey, kKeepEnableValue, text) != StoredSwitch::On) {
        gState = KeeperState::Ending;
        return;
    }
    // A new shell may make its start menu after its broadcast, or not look at
    // its messages for a while after its start.
    ApplyShellTargets();
}

// Policy that changed is answered as a restart: "Keep_Enable" off ends the
// keeper, a target switched off now is left as it is, and the all-windows
// pass takes its values anew before its next pass.
void AnswerPolicyChange()
{
    gPolicyChanged = false;
    gSettingsChanged = true;
    AnswerRestart();
}

// Runs the messages that wait, then acts on what they noted, until nothing is
// left: what comes during an application is run before the next wait. False
// once the keeper is to end.
bool ServeMessages()
{
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            (void)DispatchMessageW(&message);  // no keyboard input: nothing to translate
        if (gState != KeeperState::Running)
            return false;
        if (gRestarted)
            AnswerRestart();
        else if (gPolicyChanged)
            AnswerPolicyChange();
        else
            return true;
    }
}

// Waits at most `milliseconds` (INFINITE: until the keeper is to end), serving
// what comes and making the tries of the shell's targets as they come due.
// False once the keeper is to end.
bool WaitServing(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (!ServeMessages())
            return false;
        const DWORD left = TryWithinPause(start, milliseconds);
        if (left == 0)
            return true;
        if (left == INFINITE) {
            // Nothing to change until the next message: the changes handed
            // over are made, the helpers end, and what ended late counts.
            CountSuccesses(SettleWindowChanges());
        }
        // A wait without a handle fails only on a broken system: the loop cannot serve.
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT) == WAIT_FAILED) {
            gState = KeeperState::Ending;
            return false;
        }
    }
}

}  // namespace

bool StartKeeper()
{
    TextHolder text;
    if (ReadSettingSwitch(kSettingsKey, kKeepEnableValue, text) != StoredSwitch::On ||
        !TakeKeeperObject())
        return false;
    if (!OpenKeeperWindow()) {
        CloseKeeper();
        return false;
    }
    gState = KeeperState::Running;
    gRestarted = false;
    gPolicyChanged = false;
    gSettingsChanged = false;
    return true;
}

bool PauseBetweenPasses(DWORD milliseconds)
{
    if (gKeeperWindow == nullptr) {
        PauseTrying(milliseconds);
        return true;
    }
    return WaitServing(milliseconds);
}

bool TakeSettingsChange()
{
    const bool changed = gSettingsChanged;
    gSettingsChanged = false;
    return changed;
}

bool KeepUntilEnd()
{
    (void)WaitServing(INFINITE);  // returns only once the keeper is to end
    CloseKeeper();
    return gState != KeeperState::SessionEnding;
}
