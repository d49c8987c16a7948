/*
 * Sets opacities through ApplyOpacityToClass and ApplyOpacityToWindow and reads the result back
 * from the windows themselves, as layered style and alpha. The order of steps matters: the class
 * is first asked for while it has no window, then a single window is taken through all percents
 * and back to 100. A second window, layered from its creation, comes only after that, so the calls
 * by class have one window to find. The last check uses a handle whose window is already
 * destroyed.
 */
#include "conformance.h"

#include "opacity.h"

#include <windows.h>

#include <string>

namespace {

const WCHAR kTargetClass[] = L"HazeConformanceTarget";
// An alpha that no case expects, where the call is to write one.
const BYTE kUntouchedAlpha = 0xBD;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A popup without WS_VISIBLE: the window exists and can be found by class, but does not appear on
// the screen.
HWND CreateTarget(DWORD exStyle)
{
    return CreateWindowExW(exStyle, kTargetClass, L"target", WS_POPUP, 0, 0, 40, 40, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

bool IsLayered(HWND hwnd)
{
    return (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

}  // namespace

void RunOpacityConformance()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTargetClass;
    CONFORM(RegisterClassW(&windowClass) != 0, "registering the target class");

    // Has to stay ahead of the first CreateTarget, since any window of the class would change the
    // answer.
    CONFORM(!ApplyOpacityToClass(kTargetClass, 50), "no window of the class: false");

    const HWND target = CreateTarget(0);
    CONFORM(target != nullptr, "creating the target window");
    CONFORM(ApplyOpacityToClass(kTargetClass, 100) && !IsLayered(target),
            "100 on a window that is not layered: true, style unchanged");

    struct AlphaCase {
        int line;
        int percent;
        int fadeLevel;
        int alpha;
    };
    // Fade level and alpha add up to 255 in each row, with the fade level rounded down. For 70
    // percent, 255 * 30 / 100 is 76.5, so the fade level is 76 and the alpha 179. The closing row
    // has -1 because 0 is a real percent.
    const AlphaCase cases[] = {
        {__LINE__, 0, 255, 0},
        {__LINE__, 1, 252, 3},
        {__LINE__, 10, 229, 26},
        {__LINE__, 25, 191, 64},
        {__LINE__, 50, 127, 128},
        {__LINE__, 70, 76, 179},
        {__LINE__, 75, 63, 192},
        {__LINE__, 90, 25, 230},
        {__LINE__, 99, 2, 253},
        {0, -1, 0, 0},
    };
    for (const AlphaCase* c = cases; c->percent >= 0; ++c) {
        const std::string what = "percent " + std::to_string(c->percent);
        const OpacityPercent percent = static_cast<OpacityPercent>(c->percent);
        CONFORM_AT(c->line, FadeLevel(percent) == c->fadeLevel,
                   what + ": fade level " + std::to_string(FadeLevel(percent)));
        // The very first pass meets a window without the layered style; the later ones meet a
        // window that already has it.
        for (int pass = 0; pass < 2; ++pass) {  // the same percent twice: the same result
            CONFORM_AT(c->line, ApplyOpacityToClass(kTargetClass, percent),
                       what + " by class: true");
            BYTE alpha = kUntouchedAlpha;
            DWORD flags = 0;  // LWA_ALPHA is looked for: untouched, it is missing
            CONFORM_AT(c->line, IsLayered(target), what + ": layered");
            CONFORM_AT(c->line,
                       GetLayeredWindowAttributes(target, nullptr, &alpha, &flags) &&
                           alpha == c->alpha && (flags & LWA_ALPHA) != 0,
                       what + ": expected alpha " + std::to_string(c->alpha) + ", got " +
                           std::to_string(alpha));
        }
    }
    CONFORM(ApplyOpacityToClass(kTargetClass, 100) && !IsLayered(target),
            "100 removes the layered style");

    // Layered before any opacity is applied, unlike the first target. 25 percent gives 255 - 191,
    // an alpha of 64.
    const HWND other = CreateTarget(WS_EX_LAYERED);
    CONFORM(ApplyOpacityToWindow(other, 25), "by handle: true");
    BYTE alpha = kUntouchedAlpha;
    CONFORM(GetLayeredWindowAttributes(other, nullptr, &alpha, nullptr) && alpha == 64,
            "by handle: alpha 64, got " + std::to_string(alpha));
    CONFORM(ApplyOpacityToWindow(other, 100) && !IsLayered(other),
            "by handle, 100 removes the style its own program had set");

    DestroyWindow(other);
    DestroyWindow(target);
    CONFORM(ApplyOpacityToWindow(target, 40), "a window that has gone still answers true");
}
