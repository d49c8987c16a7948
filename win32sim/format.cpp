// USER32's wsprintfW, for the conversions the programs use: %d, %u, %s (a
// wide text, as in the wide form of the function) and %%.
#include "state.h"

#include <cstdarg>

using namespace sim::detail;

namespace {

void AppendNumber(std::u16string& out, long long value)
{
    if (value < 0) {
        out += u'-';
        value = -value;
    }
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    out += digits;
}

}  // namespace

int wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    (void)Enter("wsprintfW");
    std::va_list args;
    va_start(args, format);
    std::u16string out;
    for (const WCHAR* p = format; *p != L'\0'; ++p) {
        if (*p != L'%') {
            out += static_cast<char16_t>(*p);
            continue;
        }
        ++p;
        if (*p == L'l' && p[1] == L's')
            ++p;
        switch (*p) {
        case L'%':
            out += u'%';
            break;
        case L'd':
            AppendNumber(out, va_arg(args, int));
            break;
        case L'u':
            AppendNumber(out, va_arg(args, unsigned));
            break;
        case L's':
            out += ToU16(va_arg(args, LPCWSTR));
            break;
        default:
            va_end(args);
            Unsupported("wsprintfW conversion");
        }
    }
    va_end(args);
    // Like the real function, never more than 1024 characters.
    if (out.size() > 1024)
        out.resize(1024);
    for (std::size_t i = 0; i < out.size(); ++i)
        buffer[i] = static_cast<WCHAR>(out[i]);
    buffer[out.size()] = L'\0';
    return static_cast<int>(out.size());
}
