#include "store.h"

#include "registry.h"

bool WriteStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, LPCWSTR text)
{
    try {
        DWORD size = static_cast<DWORD>(TextLength(text));
        return RegWriteString(HiveRoot(hive), subkey, valueName, &size, text) == RegStatus::Success;
    } catch (...) {
        return false;
    }
}

bool RemoveStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName)
{
    try {
        return RegRemoveValue(HiveRoot(hive), subkey, valueName) == RegStatus::Success;
    } catch (...) {
        return false;
    }
}
