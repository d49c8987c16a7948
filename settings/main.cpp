// Mistvane's entry: version check, product record, the dialog, the real-time
// worker beside the message loop, and the end of the worker.
#include "error_box.h"
#include "product_record.h"
#include "realtime_worker.h"
#include "settings_dialog.h"
#include "shell_restart.h"
#include "single_dialog.h"
#include "system_version.h"
#include "ui_language.h"
#include "window_change.h"

#include <windows.h>
#include <commctrl.h>

namespace {

// The stop request wakes the worker, which ends after its current pass: at most
// one application to each of the two targets, each held at most one change's
// bound (a second) whatever the shell does. The wait leaves room over those two
// seconds on a busy machine; a worker still running then ends with the process.
constexpr DWORD kWorkerStopWait = 5000;

HANDLE gWorker = nullptr;
// Written by CreateThread and never read; it lets the worker be told apart in a
// debugger.
DWORD gWorkerId = 0;

// Only a running worker withdraws its stop request; without one it would stay
// set and end at once a worker started later in the process.
void EndWorker()
{
    if (gWorker == nullptr)
        return;
    RequestWorkerStop();
    (void)WaitForSingleObject(gWorker, kWorkerStopWait);
    (void)CloseHandle(gWorker);
    gWorker = nullptr;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    gEnglishTexts = CaptureEnglishTexts();
    if (gSystemVersion.major != 5) {
        ShowErrorBox(nullptr, kVersionError);
        return 0;
    }
    // One dialog per user and session: a later start only brings it to the front.
    if (!ClaimTheDialog())
        return 0;
    const DialogClaimEnd claimEnd;
    StartWindowChanges();
    WriteProductRecord();

    // Registered twice; only the second answer decides.
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES;
    (void)InitCommonControlsEx(&controls);
    if (!InitCommonControlsEx(&controls)) {
        ShowErrorBox(nullptr, kStartError);
        return 0;
    }

    // Before the dialog exists: the boxes of its initialisation run message
    // loops of their own, which can deliver the shell's broadcast.
    RegisterTaskbarCreated();
    const HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(SettingsDialogTemplate()),
                                           nullptr, SettingsDialogProc, 0);
    if (dialog == nullptr) {
        ShowErrorBox(nullptr, kStartError);
        return 0;
    }
    (void)ShowWindow(dialog, showCommand);
    (void)UpdateWindow(dialog);

    gWorker = CreateThread(nullptr, 0, RealTimeWorker, nullptr, 0, &gWorkerId);

    // The dialog manager takes the dialog's keys first, and dispatches every
    // message of the dialog and its controls itself.
    MSG message = {};
    while (GetMessageW(&message, nullptr, 0, 0)) {
        if (gSettingsDialog == nullptr || !IsDialogMessageW(gSettingsDialog, &message)) {
            (void)TranslateMessage(&message);
            (void)DispatchMessageW(&message);
        }
    }

    EndWorker();
    // No window is left half changed: the process ends only once every change
    // that it started has ended. Mistvane counts nothing.
    (void)FinishWindowChanges();
    return static_cast<int>(message.wParam);
}
