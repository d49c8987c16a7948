#include "store.h"

#include "registry.h"

bool ReadStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder)
{
    const HKEY root = HiveRoot(hive);
    if (RegProbeValue(root, subkey, valueName) != RegStatus::Success)
        return false;
    DWORD size = 0;
    if (RegReadString(root, subkey, valueName, &size, holder) != RegStatus::Success)
        return false;
    return !holder.Empty();
}
