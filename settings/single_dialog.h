// One settings dialog per user and session: a later start of the program by
// the same user in the same session brings the open dialog to the front
// instead of opening a second one beside it.
#pragma once

#include <windows.h>

// True when this process is to open the dialog. False when another process
// of this user in this session has it open: that dialog is brought to the
// front (restored where it is minimised), and this process is to end at once.
// Where the user or the shared name cannot be had, every start opens its own.
bool ClaimTheDialog();

// Makes the dialog the one that a later start brings to the front.
void PublishTheDialog(HWND dialog);

// Gives the claim up once the dialog is gone: a start while this process
// still finishes its window changes opens a dialog of its own.
void ReleaseTheDialog();

// Gives the claim up when the start ends, on every way out of it; the
// dialog's destruction has mostly done so before.
class DialogClaimEnd {
public:
    DialogClaimEnd() = default;
    DialogClaimEnd(const DialogClaimEnd&) = delete;
    DialogClaimEnd& operator=(const DialogClaimEnd&) = delete;
    ~DialogClaimEnd() { ReleaseTheDialog(); }
};
