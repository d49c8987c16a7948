#include "text.h"

namespace {

WCHAR Upper(WCHAR c)
{
    (void)CharUpperBuffW(&c, 1);  // the answer is the count converted, here always 1
    return c;
}

// A new buffer of `units` code units from the process heap, or null when memory
// runs out.
WCHAR* NewText(std::size_t units)
{
    return static_cast<WCHAR*>(HeapAlloc(GetProcessHeap(), 0, units * sizeof(WCHAR)));
}

}  // namespace

bool SameTextIgnoringCase(LPCWSTR first, LPCWSTR second)
{
    std::size_t i = 0;
    while (first[i] != L'\0' && Upper(first[i]) == Upper(second[i]))
        ++i;
    return Upper(first[i]) == Upper(second[i]);
}

WCHAR* TextHolder::Allocate(std::size_t units)
{
    WCHAR* const text = NewText(units);
    if (text != nullptr)
        Take(text);
    return text;
}

void TextHolder::Take(WCHAR* text)
{
    Release();
    text_ = text;
}

void TextHolder::Take(TextHolder& other)
{
    WCHAR* const text = other.text_;
    other.text_ = nullptr;
    Take(text);
}

void TextHolder::Release()
{
    if (text_ != nullptr)
        (void)HeapFree(GetProcessHeap(), 0, text_);
    text_ = nullptr;
}
