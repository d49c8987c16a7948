#include "store.h"

#include "registry.h"

namespace {

HKEY RootOf(Hive hive)
{
    return hive == Hive::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

bool ReadStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder)
{
    try {
        const HKEY root = RootOf(hive);
        if (RegProbeValue(root, subkey, valueName) != RegStatus::Success)
            return false;
        DWORD size = 0;
        if (RegReadString(root, subkey, valueName, &size, holder) != RegStatus::Success)
            return false;
        return !holder.Empty();
    } catch (...) {
        return false;
    }
}

bool WriteStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, LPCWSTR text)
{
    try {
        DWORD size = static_cast<DWORD>(TextLength(text));
        return RegWriteString(RootOf(hive), subkey, valueName, &size, text) == RegStatus::Success;
    } catch (...) {
        return false;
    }
}

bool RemoveStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName)
{
    try {
        return RegRemoveValue(RootOf(hive), subkey, valueName) == RegStatus::Success;
    } catch (...) {
        return false;
    }
}
