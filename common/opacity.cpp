#include "opacity.h"

namespace {

constexpr LONG kLayeredMask = WS_EX_LAYERED;

bool ApplyFadeLevel(HWND hwnd, int fadeLevel)
{
    if (fadeLevel == 0) {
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
    (void)setLayeredAttributes(hwnd, 0, static_cast<BYTE>(255 - fadeLevel), LWA_ALPHA);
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
        const int fadeLevel = FadeLevel(percent);
        const HWND hwnd = FindWindowW(className, nullptr);
        if (!IsWindow(hwnd))
            return false;
        return ApplyFadeLevel(hwnd, fadeLevel);
    } catch (...) {
        return false;
    }
}

bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent)
{
    try {
        return ApplyFadeLevel(hwnd, FadeLevel(percent));
    } catch (...) {
        return false;
    }
}
