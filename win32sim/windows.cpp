// USER32 window functions: top-level windows, classes, styles, layering,
// enumeration, and the module and procedure look-up of KERNEL32.
#include "state.h"

#include <algorithm>
#include <iterator>

namespace sim::detail {

namespace {
const HMODULE kOwnModule = reinterpret_cast<HMODULE>(0x00400000);
const HMODULE kUser32 = reinterpret_cast<HMODULE>(0x77D40000);
const HMODULE kKernel32 = reinterpret_cast<HMODULE>(0x7C800000);

// Under the state's lock. Not renewed by Reset, so that a case never meets a
// window handle of an earlier one.
ULONG_PTR gNextWindow = 0x10000;

bool IsControlClass(const std::u16string& className)
{
    return SameName(className, kButtonClass) || SameName(className, kStaticClass) ||
           SameName(className, kTrackbarClass);
}
}  // namespace

int CopyText(const std::u16string& text, LPWSTR buffer, int maxCount)
{
    if (maxCount <= 0)
        return 0;
    const int count = std::min<int>(maxCount - 1, static_cast<int>(text.size()));
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<WCHAR>(text[i]);
    buffer[count] = L'\0';
    return count;
}

Window* FindWindowEntry(HWND hwnd)
{
    const LockedState state;
    auto found = state->windows.find(reinterpret_cast<ULONG_PTR>(hwnd));
    return found == state->windows.end() ? nullptr : &found->second;
}

HWND AddWindow(Window window)
{
    const LockedState state;
    const ULONG_PTR id = gNextWindow;
    gNextWindow += 4;
    window.threadId = GetCurrentThreadId();
    state->windows[id] = std::move(window);
    return reinterpret_cast<HWND>(id);
}

// Top-level windows, topmost (most recently created) first, as EnumWindows
// and FindWindowW see them.
std::vector<HWND> TopLevelWindows()
{
    const LockedState state;
    std::vector<HWND> result;
    for (auto it = state->windows.rbegin(); it != state->windows.rend(); ++it) {
        if (it->second.parent == nullptr)
            result.push_back(reinterpret_cast<HWND>(it->first));
    }
    return result;
}

}  // namespace sim::detail

using namespace sim::detail;

HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR windowName)
{
    if (Enter("FindWindowW"))
        return nullptr;
    if (windowName != nullptr)
        Unsupported("FindWindowW with a window name");
    const LockedState state;
    const std::u16string wanted = ToU16(className);
    for (HWND hwnd : TopLevelWindows()) {
        const Window& window = *FindWindowEntry(hwnd);
        if (SameName(wanted, window.className))
            return hwnd;
    }
    return nullptr;
}

// Top-level windows of a class only, after `after` in the order of FindWindowW.
HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR windowName)
{
    if (Enter("FindWindowExW"))
        return nullptr;
    if (parent != nullptr || windowName != nullptr)
        Unsupported("FindWindowExW with a parent or a window name");
    const LockedState state;
    const std::u16string wanted = ToU16(className);
    bool passed = after == nullptr;
    for (HWND hwnd : TopLevelWindows()) {
        if (!passed) {
            passed = hwnd == after;
            continue;
        }
        if (SameName(wanted, FindWindowEntry(hwnd)->className))
            return hwnd;
    }
    return nullptr;
}

int WINAPI GetClassNameW(HWND hwnd, LPWSTR buffer, int maxCount)
{
    if (Enter("GetClassNameW"))
        return 0;
    const LockedState state;
    const Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CopyText(window->className, buffer, maxCount);
}

// Not logged: a change of a text touches no window.
DWORD WINAPI CharUpperBuffW(LPWSTR text, DWORD length)
{
    for (DWORD i = 0; i < length; ++i)
        text[i] = static_cast<WCHAR>(Upper(static_cast<char16_t>(text[i])));
    return length;
}

BOOL WINAPI IsWindow(HWND hwnd)
{
    if (Enter("IsWindow"))
        return FALSE;
    const LockedState state;
    return FindWindowEntry(hwnd) != nullptr;
}

LONG WINAPI GetWindowLongW(HWND hwnd, int index)
{
    if (Enter("GetWindowLongW"))
        return 0;
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index == GWL_EXSTYLE)
        return window->exStyle;
    if (index == GWL_STYLE)
        return window->style;
    Unsupported("GetWindowLongW with this index");
}

LONG WINAPI SetWindowLongW(HWND hwnd, int index, LONG newLong)
{
    if (Enter("SetWindowLongW"))
        return 0;
    // The style change is sent to the window's thread and waited for, without
    // the stand-in's lock; a wait that Reset ended finds no window. Success
    // leaves the last error alone, as on Windows.
    const bool reached = AwaitStyleChange(hwnd);
    const LockedState state;
    Window* window = reached ? FindWindowEntry(hwnd) : nullptr;
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (index != GWL_EXSTYLE)
        Unsupported("SetWindowLongW with this index");
    const LONG previous = window->exStyle;
    window->exStyle = newLong;
    // As on Windows: a window that loses the layered style forgets its alpha.
    if ((newLong & WS_EX_LAYERED) == 0)
        window->layeredSet = false;
    return previous;
}

// Wine fails a window that is not layered, or whose layered attributes were
// not set since it became layered, with ERROR_INVALID_WINDOW_HANDLE, as it
// fails a handle without a window. A first colour key without LWA_ALPHA
// leaves the alpha at 0.
BOOL WINAPI SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    if (Enter("SetLayeredWindowAttributes"))
        return FALSE;
    if ((flags & ~static_cast<DWORD>(LWA_ALPHA | LWA_COLORKEY)) != 0)
        Unsupported("SetLayeredWindowAttributes with other flags than LWA_ALPHA and LWA_COLORKEY");
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if ((flags & LWA_ALPHA) != 0)
        window->alpha = alpha;
    else if (!window->layeredSet)
        window->alpha = 0;
    window->colorKey = key;
    window->layeredFlags = flags;
    window->layeredSet = true;
    ++window->layeredCalls;
    return TRUE;
}

BOOL WINAPI GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    if (Enter("GetLayeredWindowAttributes"))
        return FALSE;
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0 || !window->layeredSet) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (key != nullptr)
        *key = window->colorKey;
    if (alpha != nullptr)
        *alpha = window->alpha;
    if (flags != nullptr)
        *flags = window->layeredFlags;
    return TRUE;
}

// Not logged, as GetCurrentThreadId.
DWORD WINAPI GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    const LockedState state;
    const Window* window = FindWindowEntry(hwnd);
    if (window == nullptr)
        return 0;
    if (processId != nullptr)
        *processId = ProcessOfThread(window->threadId);
    return window->threadId;
}

// As on Windows: null once the registered window has been destroyed, as the
// end of the shell's process destroys it.
HWND WINAPI GetShellWindow(void)
{
    if (Enter("GetShellWindow"))
        return nullptr;
    const LockedState state;
    return FindWindowEntry(state->shellWindow) != nullptr ? state->shellWindow : nullptr;
}

// Refused, as on Windows, while another window is registered. Windows moves
// the window to the bottom of the Z order; the stand-in keeps the creation
// order, so it takes only the oldest top-level window.
extern "C" BOOL WINAPI SetShellWindow(HWND hwnd)
{
    if (Enter("SetShellWindow"))
        return FALSE;
    const LockedState state;
    const Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || FindWindowEntry(state->shellWindow) != nullptr)
        return FALSE;
    if (window->parent != nullptr || TopLevelWindows().back() != hwnd)
        Unsupported("SetShellWindow of a child, or of a window above another top-level window");
    state->shellWindow = hwnd;
    return TRUE;
}

BOOL WINAPI EnumWindows(WNDENUMPROC callback, LPARAM parameter)
{
    if (Enter("EnumWindows"))
        return FALSE;
    // The list is taken first and the lock released: the callback calls back in.
    for (HWND hwnd : TopLevelWindows()) {
        if (!callback(hwnd, parameter))
            break;
    }
    return TRUE;
}

ATOM WINAPI RegisterClassW(const WNDCLASSW* windowClass)
{
    if (Enter("RegisterClassW"))
        return 0;
    const LockedState state;
    state->classes[ToU16(windowClass->lpszClassName)] = windowClass->lpfnWndProc;
    return static_cast<ATOM>(0xC000 + state->classes.size());
}

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                            int, int, int, int, HWND parent, HMENU menu, HINSTANCE, LPVOID)
{
    if (Enter("CreateWindowExW"))
        return nullptr;
    Window window;
    window.className = ToU16(className);
    if (IsControlClass(window.className)) {
        // The predefined controls' messages are the stand-in's own models.
        if (parent == nullptr)
            Unsupported("CreateWindowExW of a control without a parent");
    } else {
        const LockedState state;
        auto registered = state->classes.find(window.className);
        if (registered == state->classes.end())
            Unsupported("CreateWindowExW of an unregistered class");
        window.wndProc = registered->second;
    }
    window.text = ToU16(windowName);
    window.exStyle = static_cast<LONG>(exStyle);
    window.style = static_cast<LONG>(style);
    window.parent = parent;
    window.controlId = parent != nullptr ? static_cast<int>(reinterpret_cast<ULONG_PTR>(menu)) : 0;
    return AddWindow(std::move(window));
}

LRESULT WINAPI DefWindowProcW(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    (void)Enter("DefWindowProcW");
    switch (message) {
    case WM_CLOSE:
        (void)DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_DESTROY:
    case WM_COMMAND:
    case WM_HSCROLL:
        return 0;
    default:
        UnmodelledMessage("DefWindowProcW", hwnd, message);
    }
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName)
{
    if (Enter("GetModuleHandleW"))
        return nullptr;
    if (moduleName == nullptr)
        return kOwnModule;
    const std::u16string name = ToU16(moduleName);
    if (SameName(name, u"USER32.DLL"))
        return kUser32;
    if (SameName(name, u"KERNEL32.DLL"))
        return kKernel32;
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (Enter("GetProcAddress"))
        return nullptr;
    if (module == kKernel32)
        return Kernel32Procedure(procName);
    const LockedState state;
    if (module != kUser32)
        return nullptr;
    const std::string name = procName;
    if (name == "SetLayeredWindowAttributes" && !state->layeredHidden)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&SetLayeredWindowAttributes));
    // Windows XP added it; Windows 2000 (minor version 0) lacks it.
    if (name == "GetLayeredWindowAttributes" && state->minor != 0)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetLayeredWindowAttributes));
    return nullptr;
}

namespace sim {

HWND CreateTopLevel(LPCWSTR className, LONG exStyle)
{
    Window window;
    window.className = ToU16(className);
    window.exStyle = exStyle;
    window.style = WS_OVERLAPPEDWINDOW;
    return AddWindow(std::move(window));
}

bool LayeredAlpha(HWND hwnd, BYTE* alpha)
{
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    if (window == nullptr || (window->exStyle & WS_EX_LAYERED) == 0 || !window->layeredSet)
        return false;
    *alpha = window->alpha;
    return true;
}

int LayeredCalls(HWND hwnd)
{
    const LockedState state;
    Window* window = FindWindowEntry(hwnd);
    return window == nullptr ? 0 : window->layeredCalls;
}

}  // namespace sim
