// The registry layer's key handle closer.
#pragma once

#include <windows.h>

// Closes the key on every way out of an operation.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey()
    {
        if (key_ != nullptr)
            (void)RegCloseKey(key_);  // nothing to do about a failed close
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    HKEY* Out() { return &key_; }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};
