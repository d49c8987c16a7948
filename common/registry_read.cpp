#include "registry.h"

#include "scoped_key.h"

namespace {

// A buffer for `bytes` bytes of value data plus one spare code unit, so that a
// value stored without terminator can still be terminated inside the buffer.
WCHAR* AllocateValueBuffer(TextHolder& buffer, DWORD bytes)
{
    return buffer.Allocate(bytes / 2 + 1);
}

LSTATUS QueryInto(HKEY key, LPCWSTR valueName, WCHAR* buffer, DWORD* size, DWORD* type)
{
    return RegQueryValueExW(key, valueName, nullptr, type, reinterpret_cast<LPBYTE>(buffer),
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
                        TextHolder& holder, DWORD* type)
{
    if (size == nullptr)
        return RegStatus::BadArgument;
    if (*size == 0)
        *size = kDefaultReadChars;
    holder.Release();
    *size = 2 * *size + 2;
    TextHolder buffer;
    WCHAR* data = AllocateValueBuffer(buffer, *size);
    if (data == nullptr)
        return RegStatus::OutOfMemory;

    ScopedKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return RegStatus::OpenFailed;

    // The type comes from the query that delivers the bytes, so that it is
    // theirs even where the value is changed in between.
    DWORD valueType = REG_NONE;
    LSTATUS result = QueryInto(key.Get(), valueName, data, size, &valueType);
    if (result == ERROR_MORE_DATA) {
        // `size` now holds the bytes the value needs.
        data = AllocateValueBuffer(buffer, *size);
        if (data == nullptr)
            return RegStatus::OutOfMemory;
        result = QueryInto(key.Get(), valueName, data, size, &valueType);
    }
    if (result != ERROR_SUCCESS)
        return RegStatus::ReadFailed;

    data[*size / 2] = L'\0';
    holder.Take(buffer);
    if (type != nullptr)
        *type = valueType;
    return RegStatus::Success;
}
