#include "registry.h"

#include "scoped_key.h"

#include <memory>

namespace {

// A buffer for `bytes` bytes of value data plus one spare code unit, so that a
// value stored without terminator can still be terminated inside the buffer.
std::unique_ptr<WCHAR[]> NewValueBuffer(DWORD bytes)
{
    return std::unique_ptr<WCHAR[]>(NewText(bytes / 2 + 1));
}

LSTATUS QueryInto(HKEY key, LPCWSTR valueName, WCHAR* buffer, DWORD* size)
{
    DWORD type = 0;  // the type is not looked at: any value is read as text
    return RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer),
                            size);
}

}  // namespace

RegStatus RegProbeValue(HKEY root, LPCWSTR subkey, LPCWSTR valueName)
{
    ScopedKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
        return RegStatus::OpenFailed;
    if (RegQueryValueExW(key.Get(), valueName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return RegStatus::ValueAbsent;
    return RegStatus::Success;
}

RegStatus RegReadString(HKEY root, LPCWSTR subkey, LPCWSTR valueName, DWORD* size,
                        TextHolder& holder)
{
    if (size == nullptr)
        return RegStatus::BadArgument;
    try {
        if (*size == 0)
            *size = kDefaultReadChars;
        holder.Release();
        *size = 2 * *size + 2;
        std::unique_ptr<WCHAR[]> buffer = NewValueBuffer(*size);

        ScopedKey key;
        if (RegOpenKeyExW(root, subkey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
            return RegStatus::OpenFailed;

        LSTATUS result = QueryInto(key.Get(), valueName, buffer.get(), size);
        if (result == ERROR_MORE_DATA) {
            // `size` now holds the bytes the value needs.
            std::unique_ptr<WCHAR[]> second = NewValueBuffer(*size);
            result = QueryInto(key.Get(), valueName, second.get(), size);
            buffer = std::move(second);
        }
        if (result != ERROR_SUCCESS)
            return RegStatus::ReadFailed;

        buffer[*size / 2] = L'\0';
        holder.Take(buffer.release());
        return RegStatus::Success;
    } catch (...) {
        holder.Release();
        return RegStatus::Unexpected;
    }
}
