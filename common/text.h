// Texts: zero-terminated UTF-16 strings, each in a heap buffer of its own.
#pragma once

#include <windows.h>

#include <cstddef>

// Number of characters before the terminator.
std::size_t TextLength(LPCWSTR text);

// A new buffer of `units` code units; throws std::bad_alloc when memory runs out.
// The caller owns the buffer and frees it with delete[] (or hands it to a TextHolder).
WCHAR* NewText(std::size_t units);

// Holds one text or nothing. Starts empty; releasing frees the text and empties
// the holder, and releasing an empty holder does nothing.
class TextHolder {
public:
    TextHolder() = default;
    ~TextHolder() { Release(); }
    TextHolder(const TextHolder&) = delete;
    TextHolder& operator=(const TextHolder&) = delete;

    bool Empty() const { return text_ == nullptr; }
    LPCWSTR Text() const { return text_; }

    // Takes ownership of a buffer from NewText, releasing what was held before.
    void Take(WCHAR* text);
    void Release();

private:
    WCHAR* text_ = nullptr;
};
