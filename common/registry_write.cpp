#include "registry.h"

#include "scoped_key.h"

RegStatus RegWriteString(HKEY root, LPCWSTR subkey, LPCWSTR valueName, DWORD* size,
                         LPCWSTR text)
{
    if (size == nullptr || text == nullptr)
        return RegStatus::BadArgument;
    if (*size == 0)
        *size = static_cast<DWORD>(lstrlenW(text));
    *size = 2 * *size + 2;

    ScopedKey key;
    if (RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        key.Out(), nullptr) != ERROR_SUCCESS)
        return RegStatus::OpenFailed;
    if (RegSetValueExW(key.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       *size) != ERROR_SUCCESS)
        return RegStatus::WriteFailed;
    return RegStatus::Success;
}

RegStatus RegRemoveValue(HKEY root, LPCWSTR subkey, LPCWSTR valueName)
{
    ScopedKey key;
    if (RegOpenKeyExW(root, subkey, 0, KEY_ALL_ACCESS, key.Out()) != ERROR_SUCCESS)
        return RegStatus::OpenFailed;
    if (RegDeleteValueW(key.Get(), valueName) != ERROR_SUCCESS)
        return RegStatus::DeleteFailed;
    return RegStatus::Success;
}
