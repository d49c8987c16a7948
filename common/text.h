// Texts: zero-terminated UTF-16 strings, each in a heap buffer of its own.
#pragma once

#include <windows.h>

#include <cstddef>

// True when both texts are the same without regard to letter case: each
// character upper-cased by the system, as it compares the names of files.
bool SameTextIgnoringCase(LPCWSTR first, LPCWSTR second);

// The answer of a question or a step that allocates on its way. Memory that
// runs out is no answer: it ends the caller's operation with its failure.
enum class Answer : unsigned char { No, Yes, OutOfMemory };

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

    // A new buffer of `units` code units in place of what was held, to be
    // written through the pointer returned. When memory runs out the answer
    // is null and what was held stays.
    WCHAR* Allocate(std::size_t units);
    // Takes over what `other` holds, releasing what was held before; `other`
    // is left empty.
    void Take(TextHolder& other);
    void Release();

private:
    // Takes ownership of a buffer from the process heap, releasing what was
    // held before.
    void Take(WCHAR* text);

    WCHAR* text_ = nullptr;
};
