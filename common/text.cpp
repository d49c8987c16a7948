#include "text.h"

std::size_t TextLength(LPCWSTR text)
{
    std::size_t length = 0;
    while (text[length] != L'\0')
        ++length;
    return length;
}

WCHAR* NewText(std::size_t units)
{
    return new WCHAR[units];
}

void TextHolder::Take(WCHAR* text)
{
    Release();
    text_ = text;
}

void TextHolder::Release()
{
    delete[] text_;
    text_ = nullptr;
}
