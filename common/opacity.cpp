#include "opacity.h"

#include "shell_windows.h"
#include "window_change.h"

namespace {

constexpr LONG kLayeredMask = WS_EX_LAYERED;

typedef BOOL (WINAPI* GetLayeredWindowAttributesProc)(HWND hwnd, COLORREF* key, BYTE* alpha,
                                                      DWORD* flags);

// An entry of the USER32 already loaded, looked up anew at every call; null
// where the system lacks it. Not imported, so that the programs start where
// the layered-window entries are missing.
void* User32Procedure(const char* name)
{
    const HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    return reinterpret_cast<void*>(GetProcAddress(user32, name));
}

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
    return reinterpret_cast<SetLayeredWindowAttributesProc>(
        User32Procedure("SetLayeredWindowAttributes"));
}

bool HasOpacity(HWND hwnd, OpacityPercent percent)
{
    const bool layered = (GetWindowLongW(hwnd, GWL_EXSTYLE) & kLayeredMask) != 0;
    if (FadeLevel(percent) == 0)
        return !layered;
    if (!layered)
        return false;
    // Windows 2000 lacks the entry: there a layered window is changed again.
    const GetLayeredWindowAttributesProc getLayered =
        reinterpret_cast<GetLayeredWindowAttributesProc>(
            User32Procedure("GetLayeredWindowAttributes"));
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
    const HWND hwnd = FindShellWindow(className);
    if (!IsWindow(hwnd))
        return false;
    return ApplyPercent(hwnd, percent, false);
}

bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent)
{
    return ApplyPercent(hwnd, percent, true);
}
