#include "opacity.h"

#include "shell_windows.h"
#include "window_change.h"

namespace {

constexpr LONG kLayeredMask = WS_EX_LAYERED;

typedef BOOL (WINAPI* GetLayeredWindowAttributesProc)(HWND hwnd, COLORREF* key, BYTE* alpha,
                                                      DWORD* flags);

bool ApplyPercent(HWND hwnd, OpacityPercent percent, bool onePerPass)
{
    SetLayeredWindowAttributesProc setLayered = nullptr;
    if (FadeLevel(percent) != 0) {
        setLayered = ResolveLayeredAttributes();
        if (setLayered == nullptr)
            return false;
    }
    return ChangeWindowOpacity(hwnd, percent, setLayered, onePerPass);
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

bool HasOpacity(HWND hwnd, OpacityPercent percent)
{
    const bool layered = (GetWindowLongW(hwnd, GWL_EXSTYLE) & kLayeredMask) != 0;
    if (FadeLevel(percent) == 0)
        return !layered;
    if (!layered)
        return false;
    // Windows 2000 lacks the entry: there a layered window is changed again.
    const FARPROC proc = GetProcAddress(GetModuleHandleW(L"USER32.DLL"),
                                        "GetLayeredWindowAttributes");
    const GetLayeredWindowAttributesProc getLayered =
        reinterpret_cast<GetLayeredWindowAttributesProc>(reinterpret_cast<void*>(proc));
    if (getLayered == nullptr)
        return false;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    // A colour key, or no alpha set yet, is not the constant alpha asked for.
    return getLayered(hwnd, &key, &alpha, &flags) != FALSE && flags == LWA_ALPHA &&
           alpha == AlphaFor(percent);
}

void WriteOpacity(HWND hwnd, OpacityPercent percent, SetLayeredWindowAttributesProc setLayered)
{
    const LONG style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    if (setLayered == nullptr) {
        (void)SetWindowLongW(hwnd, GWL_EXSTYLE, style & ~kLayeredMask);  // not detectable
        return;
    }
    (void)SetWindowLongW(hwnd, GWL_EXSTYLE, style | kLayeredMask);
    // The platform's own failures (a window that went away) are not detected.
    (void)setLayered(hwnd, 0, AlphaFor(percent), LWA_ALPHA);
}

bool ApplyOpacityToClass(LPCWSTR className, OpacityPercent percent)
{
    try {
        const HWND hwnd = FindShellWindow(className);
        if (!IsWindow(hwnd))
            return false;
        return ApplyPercent(hwnd, percent, false);
    } catch (...) {
        return false;
    }
}

bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent)
{
    try {
        return ApplyPercent(hwnd, percent, true);
    } catch (...) {
        return false;
    }
}
