// USER32 dialog, control and message functions, message boxes and the common
// controls' registration.
#include "state.h"

#include <commctrl.h>

using namespace sim::detail;

namespace {

const HICON kMainIcon = reinterpret_cast<HICON>(0x0128);

thread_local unsigned gDeliveredHere = 0;

bool IsCheckBox(const Window& window)
{
    return SameName(window.className, kButtonClass) && (window.style & 0xF) == BS_AUTOCHECKBOX;
}

bool IsPushButton(const Window& window)
{
    const LONG kind = window.style & 0xF;
    return SameName(window.className, kButtonClass) &&
           (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
}

HWND ChildWithId(State& state, HWND dialog, int id)
{
    for (const auto& entry : state.windows) {
        if (entry.second.parent == dialog && entry.second.controlId == id)
            return reinterpret_cast<HWND>(entry.first);
    }
    return nullptr;
}

// The dialog itself or a window below it; the caller holds the state's lock.
bool IsInDialog(HWND dialog, HWND hwnd)
{
    for (HWND at = hwnd; at != nullptr;) {
        if (at == dialog)
            return true;
        const Window* window = FindWindowEntry(at);
        if (window == nullptr)
            return false;
        at = window->parent;
    }
    return false;
}

// Delivers a message to the window's procedure, without holding the lock.
LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DLGPROC dialogProc = nullptr;
    WNDPROC wndProc = nullptr;
    {
        const LockedState state;
        Window* window = FindWindowEntry(hwnd);
        if (window == nullptr)
            return 0;
        dialogProc = window->dialogProc;
        wndProc = window->wndProc;
    }
    ++gDeliveredHere;
    if (dialogProc != nullptr)
        return dialogProc(hwnd, message, wParam, lParam);
    if (wndProc != nullptr)
        return wndProc(hwnd, message, wParam, lParam);
    UnmodelledMessage("SendMessageW", hwnd, message);
}

LRESULT ButtonMessage(Window* window, UINT message, WPARAM wParam, bool* handled)
{
    switch (message) {
    case BM_SETCHECK:
        window->check = static_cast<LRESULT>(wParam);
        return 0;
    case BM_GETCHECK:
        return window->check;
    default:
        *handled = false;
        return 0;
    }
}

LRESULT TrackbarMessage(Window* window, UINT message, LPARAM lParam, bool* handled)
{
    switch (message) {
    case TBM_SETRANGE:
        window->rangeMin = LOWORD(lParam);
        window->rangeMax = HIWORD(lParam);
        if (window->position < window->rangeMin)
            window->position = window->rangeMin;
        if (window->position > window->rangeMax)
            window->position = window->rangeMax;
        return 0;
    case TBM_SETPOS: {
        LONG position = static_cast<LONG>(lParam);
        if (position < window->rangeMin)
            position = window->rangeMin;
        if (position > window->rangeMax)
            position = window->rangeMax;
        window->position = position;
        return 0;
    }
    case TBM_GETPOS:
        return window->position;
    default:
        *handled = false;
        return 0;
    }
}

// What the system does with a message before any procedure sees it: the
// predefined controls' own messages and the icons that every window keeps.
// `handled` false when the message goes to the window's procedure instead.
LRESULT SystemMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled)
{
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    *handled = true;
    if (window == nullptr)
        return 0;
    if (message == WM_SETICON) {
        HICON& slot = window->icons[wParam == ICON_BIG ? 1 : 0];
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    if (message == WM_GETICON)
        return reinterpret_cast<LRESULT>(window->icons[wParam == ICON_BIG ? 1 : 0]);
    if (SameName(window->className, kButtonClass))
        return ButtonMessage(window, message, wParam, handled);
    if (SameName(window->className, kTrackbarClass))
        return TrackbarMessage(window, message, lParam, handled);
    *handled = false;
    return 0;
}

void RemoveWindowTree(State& state, HWND hwnd)
{
    std::vector<HWND> children;
    for (const auto& entry : state.windows) {
        if (entry.second.parent == hwnd)
            children.push_back(reinterpret_cast<HWND>(entry.first));
    }
    for (HWND child : children)
        RemoveWindowTree(state, child);
    state.windows.erase(reinterpret_cast<ULONG_PTR>(hwnd));
}

}  // namespace

HWND WINAPI CreateDialogParamW(HINSTANCE, LPCWSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam)
{
    if (Enter("CreateDialogParamW"))
        return nullptr;
    sim::DialogTemplate found;
    {
        const LockedState state;
        const int templateId = static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName));
        auto registered = state->dialogTemplates.find(templateId);
        if (registered == state->dialogTemplates.end())
            return nullptr;  // the template cannot be loaded
        found = registered->second;
    }
    Window dialog;
    dialog.className = u"#32770";
    dialog.style = static_cast<LONG>(found.style);
    dialog.exStyle = static_cast<LONG>(found.exStyle);
    dialog.parent = owner;
    const HWND hwnd = AddWindow(std::move(dialog));
    for (const sim::ControlTemplate& control : found.controls) {
        Window child;
        child.parent = hwnd;
        child.className = control.className;
        child.text = control.text;
        child.controlId = control.id;
        child.style = static_cast<LONG>(control.style);
        (void)AddWindow(std::move(child));
    }
    {
        const LockedState state;
        FindWindowEntry(hwnd)->dialogProc = dialogProc;
    }
    (void)dialogProc(hwnd, WM_INITDIALOG, 0, initParam);
    return hwnd;
}

HWND WINAPI GetDlgItem(HWND dialog, int id)
{
    if (Enter("GetDlgItem"))
        return nullptr;
    const LockedState state;
    return ChildWithId(state, dialog, id);
}

BOOL WINAPI ShowWindow(HWND hwnd, int command)
{
    if (Enter("ShowWindow"))
        return FALSE;
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr)
        return FALSE;
    const BOOL wasVisible = (window->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        window->style &= ~static_cast<LONG>(WS_VISIBLE);
        return wasVisible;
    }
    window->style |= static_cast<LONG>(WS_VISIBLE);
    // A minimised window stays visible, as its taskbar button.
    if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE)
        window->minimised = true;
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL)
        window->minimised = false;
    return wasVisible;
}

BOOL WINAPI IsIconic(HWND hwnd)
{
    if (Enter("IsIconic"))
        return FALSE;
    const LockedState state;
    const Window* window = FindWindowEntry(hwnd);
    return window != nullptr && window->minimised;
}

// Windows lets a process take the foreground only in some cases, among them
// a process that the user has just started; the stand-in plays that one.
BOOL WINAPI SetForegroundWindow(HWND hwnd)
{
    if (Enter("SetForegroundWindow"))
        return FALSE;
    const LockedState state;
    if (FindWindowEntry(hwnd) == nullptr)
        return FALSE;
    state->foreground = hwnd;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd)
{
    if (Enter("UpdateWindow"))
        return FALSE;
    const LockedState state;
    return FindWindowEntry(hwnd) != nullptr;
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    if (Enter("EnableWindow"))
        return FALSE;
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr)
        return FALSE;
    const BOOL wasDisabled = !window->enabled;
    window->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    if (Enter("IsWindowEnabled"))
        return FALSE;
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    return window != nullptr && window->enabled;
}

BOOL WINAPI IsWindowVisible(HWND hwnd)
{
    if (Enter("IsWindowVisible"))
        return FALSE;
    const LockedState state;
    for (Window* window = FindWindowEntry(hwnd); window != nullptr;
         window = FindWindowEntry(window->parent)) {
        if ((window->style & WS_VISIBLE) == 0)
            return FALSE;
        if (window->parent == nullptr)
            return TRUE;
    }
    return FALSE;
}

BOOL WINAPI SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    if (Enter("SetWindowTextW"))
        return FALSE;
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr)
        return FALSE;
    window->text = ToU16(text);
    return TRUE;
}

int WINAPI GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (Enter("GetWindowTextW"))
        return 0;
    const LockedState state;
    const Window* window = FindWindowEntry(hwnd);
    return window == nullptr ? 0 : CopyText(window->text, buffer, maxCount);
}

LRESULT WINAPI SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Enter("SendMessageW"))
        return 0;
    bool handled = false;
    const LRESULT result = SystemMessage(hwnd, message, wParam, lParam, &handled);
    if (handled)
        return result;
    if (message == BM_CLICK) {
        // An automatic check box flips its own mark, then tells its parent.
        HWND parent = nullptr;
        int id = 0;
        {
            const LockedState state;
            Window* window = FindWindowEntry(hwnd);
            if (window == nullptr)
                return 0;
            if (!SameName(window->className, kButtonClass))
                UnmodelledMessage("SendMessageW", hwnd, message);
            if (IsCheckBox(*window))
                window->check = window->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            parent = window->parent;
            id = window->controlId;
        }
        return Deliver(parent, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(hwnd));
    }
    return Deliver(hwnd, message, wParam, lParam);
}

BOOL WINAPI PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Enter("PostMessageW"))
        return FALSE;
    {
        const LockedState state;
        state->queue.push_back(MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}});
    }
    NotePosted();
    return TRUE;
}

BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (Enter("GetMessageW"))
        return -1;
    if (hwnd != nullptr || filterMin != 0 || filterMax != 0)
        Unsupported("GetMessageW with a filter");
    for (bool idleCalled = false;; idleCalled = true) {
        void (*idle)() = nullptr;
        {
            const LockedState state;
            if (!state->queue.empty()) {
                *msg = state->queue.front();
                state->queue.erase(state->queue.begin());
                return TRUE;
            }
            if (state->quitCode >= 0) {
                *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(state->quitCode), 0, 0,
                           POINT{0, 0}};
                state->quitCode = -1;
                return FALSE;
            }
            idle = state->onIdleMessageLoop;
        }
        // A test that runs a message loop posts what ends it, before the loop
        // or from the idle hook; waiting here would hang.
        if (idle == nullptr || idleCalled)
            Unsupported("GetMessageW on an empty queue without a quit request");
        idle();
    }
}

BOOL WINAPI TranslateMessage(const MSG*)
{
    (void)Enter("TranslateMessage");
    return FALSE;
}

LRESULT WINAPI DispatchMessageW(const MSG* msg)
{
    if (Enter("DispatchMessageW"))
        return 0;
    return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The dialog manager's keys as far as the programs rely on them: Esc sends
// IDCANCEL; Enter presses a focused push button and elsewhere sends IDOK, which
// is what a dialog without a default button gets. A key goes to the window that
// has the focus, so the message's window stands for the focus here. Tab, the
// arrow keys and Space are not modelled. Every other message of the dialog and
// its controls is dispatched here, as the system does; another window's is left
// to the caller.
BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (Enter("IsDialogMessageW"))
        return FALSE;
    const bool key = msg->message >= WM_KEYDOWN && msg->message <= WM_KEYLAST;
    WPARAM command = 0;
    HWND from = nullptr;
    {
        const LockedState state;
        if (FindWindowEntry(dialog) == nullptr || !IsInDialog(dialog, msg->hwnd))
            return FALSE;
        if (key) {
            if (msg->message != WM_KEYDOWN ||
                (msg->wParam != VK_ESCAPE && msg->wParam != VK_RETURN))
                Unsupported("IsDialogMessageW with a key message other than Esc or Enter down");
            const Window* focus = FindWindowEntry(msg->hwnd);
            const bool pressesButton =
                msg->wParam == VK_RETURN && msg->hwnd != dialog && IsPushButton(*focus);
            const int id = pressesButton ? focus->controlId
                                         : (msg->wParam == VK_ESCAPE ? IDCANCEL : IDOK);
            command = MAKEWPARAM(id, BN_CLICKED);
            from = pressesButton ? msg->hwnd : ChildWithId(state, dialog, id);
        }
    }
    if (key) {
        (void)Deliver(dialog, WM_COMMAND, command, reinterpret_cast<LPARAM>(from));
        return TRUE;
    }
    (void)TranslateMessage(msg);
    (void)DispatchMessageW(msg);
    return TRUE;
}

// Registered messages take the numbers from 0xC000 up; a name registered again,
// in any letter case, gets the number it got first.
UINT WINAPI RegisterWindowMessageW(LPCWSTR name)
{
    if (Enter("RegisterWindowMessageW"))
        return 0;
    const LockedState state;
    const UINT next = 0xC000 + static_cast<UINT>(state->registeredMessages.size());
    return state->registeredMessages.emplace(ToU16(name), next).first->second;
}

void WINAPI PostQuitMessage(int exitCode)
{
    (void)Enter("PostQuitMessage");
    const LockedState state;
    state->quitCode = exitCode;
}

BOOL WINAPI DestroyWindow(HWND hwnd)
{
    if (Enter("DestroyWindow"))
        return FALSE;
    bool hasProcedure = false;
    {
        const LockedState state;
        const Window* window = FindWindowEntry(hwnd);
        if (window == nullptr)
            return FALSE;
        hasProcedure = window->dialogProc != nullptr || window->wndProc != nullptr;
    }
    // The predefined controls and the windows that stand for other programs'
    // have no procedure here to tell.
    if (hasProcedure)
        (void)Deliver(hwnd, WM_DESTROY, 0, 0);
    const LockedState state;
    RemoveWindowTree(state, hwnd);
    return TRUE;
}

HICON WINAPI LoadIconW(HINSTANCE, LPCWSTR name)
{
    if (Enter("LoadIconW"))
        return nullptr;
    return reinterpret_cast<ULONG_PTR>(name) == 128 ? kMainIcon : nullptr;
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    (void)Enter("MessageBoxW");
    const LockedState state;
    state->messageBoxes.push_back(sim::MessageBoxCall{owner, ToU16(text), ToU16(caption), type});
    return IDOK;
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* controls)
{
    if (Enter("InitCommonControlsEx"))
        return FALSE;
    return controls->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}

namespace sim::detail {

unsigned DeliveredHere()
{
    return gDeliveredHere;
}

}  // namespace sim::detail

namespace sim {

void RegisterDialogTemplate(int templateId, const DialogTemplate& dialog)
{
    const LockedState state;
    state->dialogTemplates[templateId] = dialog;
}

std::vector<MessageBoxCall> MessageBoxes()
{
    const LockedState state;
    return state->messageBoxes;
}

HWND ForegroundWindow()
{
    const LockedState state;
    return state->foreground;
}

int PostedQuitCode()
{
    const LockedState state;
    return state->quitCode;
}

void OnIdleMessageLoop(void (*hook)())
{
    const LockedState state;
    state->onIdleMessageLoop = hook;
}

}  // namespace sim
