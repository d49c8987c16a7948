#include "stored_text.h"

#include "text.h"

namespace {

bool IsDecimalDigit(WCHAR c)
{
    return c >= L'0' && c <= L'9';
}

// Not cut to a byte, so that "256" is judged as 256 and not as 0.
unsigned DecimalValue(LPCWSTR text)
{
    unsigned value = 0;
    for (std::size_t i = 0; IsDecimalDigit(text[i]) && i < 3; ++i)
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    return value;
}

}  // namespace

bool IsTrueText(LPCWSTR text)
{
    return SameTextIgnoringCase(text, L"True");
}

bool IsFalseText(LPCWSTR text)
{
    return SameTextIgnoringCase(text, L"False");
}

bool IsValidPercentText(LPCWSTR text)
{
    const std::size_t length = static_cast<std::size_t>(lstrlenW(text));
    if (length == 0 || length > 3)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (!IsDecimalDigit(text[i]))
            return false;
    }
    return DecimalValue(text) <= 100;
}

BYTE PercentTextValue(LPCWSTR text)
{
    return static_cast<BYTE>(DecimalValue(text));
}
