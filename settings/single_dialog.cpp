#include "single_dialog.h"

#include "text.h"

#include <sddl.h>

namespace {

// In this session's own namespace, and with the user's SID: a dialog that
// another user opened in this session (Run As) has an object of another name,
// and one of another session is not seen at all.
const WCHAR kClaimPrefix[] = L"Local\\HazeOverdeckSettings-";
constexpr std::size_t kClaimPrefixLength = sizeof kClaimPrefix / sizeof kClaimPrefix[0] - 1;

// The shared memory that holds the open dialog's handle, and this process's
// view of it; both null while this process claims nothing.
HANDLE gClaim = nullptr;
HWND* gPublished = nullptr;

void Append(WCHAR*& at, LPCWSTR text)
{
    while (*text != L'\0')
        *at++ = *text++;
}

// The claim's name for the user of this process. False where the token does
// not tell the user, or memory ran out.
bool BuildClaimName(TextHolder& name)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    DWORD size = 0;
    // Without a buffer the call only answers the size it needs, and fails.
    (void)GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    void* const user = size != 0 ? HeapAlloc(GetProcessHeap(), 0, size) : nullptr;
    // A failed conversion promises nothing of the pointer that it was given.
    LPWSTR sid = nullptr;
    if (user != nullptr && GetTokenInformation(token, TokenUser, user, size, &size) &&
        !ConvertSidToStringSidW(static_cast<TOKEN_USER*>(user)->User.Sid, &sid))
        sid = nullptr;
    if (user != nullptr)
        (void)HeapFree(GetProcessHeap(), 0, user);
    (void)CloseHandle(token);
    if (sid == nullptr)
        return false;
    WCHAR* const text = name.Allocate(kClaimPrefixLength + lstrlenW(sid) + 1);
    if (text != nullptr) {
        WCHAR* at = text;
        Append(at, kClaimPrefix);
        Append(at, sid);
        *at = L'\0';
    }
    (void)LocalFree(sid);
    return text != nullptr;
}

// As a click on its taskbar button brings it: restored where it is minimised
// (SW_RESTORE leaves a window that is not as it is, and the dialog cannot be
// maximised). Windows lets a process that the user has just started take the
// foreground.
void RaiseDialog(HWND dialog)
{
    (void)ShowWindow(dialog, SW_RESTORE);
    (void)SetForegroundWindow(dialog);
}

}  // namespace

bool ClaimTheDialog()
{
    TextHolder name;
    if (!BuildClaimName(name))
        return true;
    // Null also for an object of that name that this user may not open.
    const HANDLE claim = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(HWND), name.Text());
    if (claim == nullptr)
        return true;
    const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    HWND* const view = static_cast<HWND*>(
        MapViewOfFile(claim, taken ? FILE_MAP_READ : FILE_MAP_WRITE, 0, 0, sizeof(HWND)));
    if (!taken && view != nullptr) {
        gClaim = claim;
        gPublished = view;
        return true;
    }
    // The handle is written once, in one aligned store, when the dialog
    // exists; a dialog still being made shows itself without help.
    if (view != nullptr) {
        const HWND other = *view;
        (void)UnmapViewOfFile(view);
        if (other != nullptr && IsWindow(other))
            RaiseDialog(other);
    }
    (void)CloseHandle(claim);
    return !taken;
}

void PublishTheDialog(HWND dialog)
{
    if (gPublished != nullptr)
        *gPublished = dialog;
}

void ReleaseTheDialog()
{
    if (gClaim == nullptr)
        return;
    (void)UnmapViewOfFile(gPublished);
    (void)CloseHandle(gClaim);
    gClaim = nullptr;
    gPublished = nullptr;
}
