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

// What the last error holds before each call, so that a call that leaves it
// alone shows, as in Wine's own tests.
const DWORD kErrorSentinel = 0xdeadbeef;

std::string Hex(DWORD value)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += kDigits[(value >> shift) & 0xF];
    return text;
}

// The window calls whose failures the programs look at, each with the last
// error it leaves: a handle without a window, a window that is not layered,
// and a layered one whose attributes were never set are failed alike with
// ERROR_INVALID_WINDOW_HANDLE; a success leaves the last error alone.
void LastErrorCases()
{
    const HWND gone = CreateTarget(0);
    CONFORM(gone != nullptr && DestroyWindow(gone), "a window made and destroyed");
    const HWND plain = CreateTarget(0);
    const HWND layered = CreateTarget(WS_EX_LAYERED);
    WCHAR className[32];
    enum Call { GetStyle, SetStyle, ClassName, GetLayered, SetLayered, kEnd };
    const struct {
        int line;
        Call call;
        HWND hwnd;
        bool succeeds;
        DWORD error;
    } cases[] = {
        {__LINE__, GetStyle, gone, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, SetStyle, gone, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, ClassName, gone, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, GetLayered, gone, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, SetLayered, gone, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, GetLayered, plain, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, SetLayered, plain, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, GetLayered, layered, false, ERROR_INVALID_WINDOW_HANDLE},
        {__LINE__, GetStyle, layered, true, kErrorSentinel},
        {__LINE__, ClassName, layered, true, kErrorSentinel},
        {__LINE__, SetLayered, layered, true, kErrorSentinel},
        {__LINE__, GetLayered, layered, true, kErrorSentinel},
        // The style it had before is not 0: a success tells itself apart.
        {__LINE__, SetStyle, layered, true, kErrorSentinel},
        {0, kEnd, nullptr, false, 0},
    };
    static const char* const kNames[] = {"GetWindowLongW", "SetWindowLongW", "GetClassNameW",
                                         "GetLayeredWindowAttributes",
                                         "SetLayeredWindowAttributes"};
    for (const auto* c = cases; c->call != kEnd; ++c) {
        const std::string what = std::string(kNames[c->call]) +
                                 (c->hwnd == gone ? " of a gone window"
                                  : c->hwnd == plain ? " of a window that is not layered"
                                                     : " of a layered window");
        SetLastError(kErrorSentinel);
        bool succeeded = false;
        switch (c->call) {
        case GetStyle:
            succeeded = GetWindowLongW(c->hwnd, GWL_EXSTYLE) != 0;
            break;
        case SetStyle:
            succeeded = SetWindowLongW(c->hwnd, GWL_EXSTYLE, WS_EX_LAYERED) != 0;
            break;
        case ClassName:
            succeeded = GetClassNameW(c->hwnd, className, 32) != 0;
            break;
        case GetLayered: {
            BYTE alpha = kUntouchedAlpha;
            succeeded = GetLayeredWindowAttributes(c->hwnd, nullptr, &alpha, nullptr) != FALSE;
            break;
        }
        case SetLayered:
            succeeded = SetLayeredWindowAttributes(c->hwnd, 0, 128, LWA_ALPHA) != FALSE;
            break;
        case kEnd:
            break;
        }
        const DWORD error = GetLastError();
        CONFORM_AT(c->line, succeeded == c->succeeds,
                   what + (c->succeeds ? ": expected success" : ": expected a failure"));
        CONFORM_AT(c->line, error == c->error,
                   what + ": expected last error " + Hex(c->error) + ", got " + Hex(error));
    }
    DestroyWindow(layered);
    DestroyWindow(plain);
}

// A colour key is read back as it was set, beside the alpha: a first key
// without LWA_ALPHA gives the alpha 0, a later one keeps the alpha set before.
// A window so keyed does not show a constant alpha alone.
void ColourKeyCases()
{
    const HWND keyed = CreateTarget(WS_EX_LAYERED);
    const struct {
        int line;
        COLORREF key;
        BYTE alpha;
        DWORD flags;
        BYTE alphaRead;
    } cases[] = {
        {__LINE__, 0x030201, 179, LWA_COLORKEY, 0},
        {__LINE__, 0x030201, 179, LWA_COLORKEY | LWA_ALPHA, 179},
        {__LINE__, 0x060504, 64, LWA_COLORKEY, 179},
        {0, 0, 0, 0, 0},
    };
    for (const auto* c = cases; c->line != 0; ++c) {
        const std::string what = "key " + Hex(c->key) + ", flags " + std::to_string(c->flags);
        CONFORM_AT(c->line, SetLayeredWindowAttributes(keyed, c->key, c->alpha, c->flags),
                   what + ": set");
        COLORREF key = kErrorSentinel;
        BYTE alpha = kUntouchedAlpha;
        DWORD flags = kErrorSentinel;
        CONFORM_AT(c->line, GetLayeredWindowAttributes(keyed, &key, &alpha, &flags),
                   what + ": read");
        CONFORM_AT(c->line, key == c->key && alpha == c->alphaRead && flags == c->flags,
                   what + ": expected alpha " + std::to_string(c->alphaRead) + ", got key " +
                       Hex(key) + ", alpha " + std::to_string(alpha) + ", flags " +
                       std::to_string(flags));
        CONFORM_AT(c->line, !HasOpacity(keyed, 70), what + ": not the alpha of 70 % alone");
    }
    DestroyWindow(keyed);
}

}  // namespace

void RunOpacityConformance()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTargetClass;
    CONFORM(RegisterClassW(&windowClass) != 0, "registering the target class");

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

    LastErrorCases();
    ColourKeyCases();
}
