#include "opacity.h"

#include "shell_windows.h"
#include "window_change.h"

namespace {

bool ApplyPercent(HWND hwnd, OpacityPercent percent, bool inPass)
{
    if (FadeLevel(percent) != 0 && ResolveLayeredAttributes() == nullptr)
        return false;
    return ChangeWindowOpacity(hwnd, percent, inPass);
}

}  // namespace

bool ApplyOpacityToClass(LPCWSTR className, OpacityPercent percent, HWND* window)
{
    HWND hwnd = FindShellWindow(className);
    if (!IsWindow(hwnd))
        hwnd = nullptr;
    if (window != nullptr)
        *window = hwnd;
    if (hwnd == nullptr)
        return false;
    return ApplyPercent(hwnd, percent, false);
}

bool ApplyOpacityToWindow(HWND hwnd, OpacityPercent percent)
{
    return ApplyPercent(hwnd, percent, true);
}
