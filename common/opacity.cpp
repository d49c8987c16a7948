#include "opacity.h"

namespace {

constexpr LONG kLayeredMask = WS_EX_LAYERED;

bool ApplyPercent(HWND hwnd, OpacityPercent percent)
{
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
