#include "opacity.h"

namespace {

constexpr LONG kLayeredMask = WS_EX_LAYERED;

// How long a window of another thread may take to answer before it is taken for
// hung and left alone.
constexpr UINT kAnswerBoundMilliseconds = 1000;

// A style change on a window of another thread is sent to that thread and waited
// for without end, so such a window must first show within the bound that its
// thread answers at all. A window of the calling thread needs no message; a
// handle without a window has no thread and goes on as before.
bool WindowAnswers(HWND hwnd)
{
    const DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (owner == 0 || owner == GetCurrentThreadId())
        return true;
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerBoundMilliseconds,
                               &result) != 0;
}

bool ApplyPercent(HWND hwnd, OpacityPercent percent)
{
    if (!WindowAnswers(hwnd))
        return false;
    if (FadeLevel(percent) == 0) {
        const LONG style = GetWindowLongW(hwnd, GWL_EXSTYLE);
        (void)SetWindowLongW(hwnd, GWL_EXSTYLE, style & ~kLayeredMask);  // not detectable
        return true;
    }
    const SetLayeredWindowAttributesProc setLayeredAttributes = ResolveLayeredAttributes();
    if (setLayeredAttributes == nullptr)
        return false;
    const LONG style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    (void)SetWindowLongW(hwnd, GWL_EXSTYLE, style | kLayeredMask);
    // The platform's own failures (a window that went away) are not detected.
    (void)setLayeredAttributes(hwnd, 0, AlphaFor(percent), LWA_ALPHA);
    return true;
}

}  // namespace

int FadeLevel(OpacityPercent percent)
{
    return ((100 - static_cast<int>(percent)) * 255) / 100;
}

BYTE AlphaFor(OpacityPercent percent)
{
    return static_cast<BYTE>(255 - FadeLevel(percent));
}

SetLayeredWindowAttributesProc ResolveLayeredAttributes()
{
    // Not imported, so that the programs start where the entry is missing.
    const HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    const FARPROC proc = GetProcAddress(user32, "SetLayeredWindowAttributes");
    return reinterpret_cast<SetLayeredWindowAttributesProc>(reinterpret_cast<void*>(proc));
}

bool ApplyOpacityToClass(LPCWSTR className, OpacityPercent percent)
{
    try {
        const HWND hwnd = FindWindowW(className, nullptr);
        if (!IsWindow(hwnd))
            return false;
        return ApplyPercent(hwnd, percent);
    } catch (...) {
        return false;
    }
}

bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent)
{
    try {
        return ApplyPercent(hwnd, percent);
    } catch (...) {
        return false;
    }
}
