#include "store.h"

#include "registry.h"

namespace {

// `type` null: any type is read as text.
bool ReadText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder, DWORD* type)
{
    const HKEY root = HiveRoot(hive);
    if (RegProbeValue(root, subkey, valueName, type) != RegStatus::Success ||
        (type != nullptr && *type != REG_SZ))
        return false;
    DWORD size = 0;
    if (RegReadString(root, subkey, valueName, &size, holder) != RegStatus::Success)
        return false;
    return !holder.Empty();
}

}  // namespace

bool ReadStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder)
{
    return ReadText(hive, subkey, valueName, holder, nullptr);
}

bool ReadStoredString(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder)
{
    DWORD type = REG_NONE;
    return ReadText(hive, subkey, valueName, holder, &type);
}
