#include "store.h"

#include "registry.h"

bool WriteStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, LPCWSTR text)
{
    DWORD size = static_cast<DWORD>(lstrlenW(text));
    return RegWriteString(HiveRoot(hive), subkey, valueName, &size, text) == RegStatus::Success;
}

bool RemoveStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName)
{
    return RegRemoveValue(HiveRoot(hive), subkey, valueName) == RegStatus::Success;
}
