#include "store.h"

#include "scoped_key.h"

ListedValue ListStoredValue(Hive hive, LPCWSTR subkey, DWORD index, WCHAR* name,
                            DWORD nameUnits)
{
    ScopedKey key;
    if (RegOpenKeyExW(HiveRoot(hive), subkey, 0, KEY_QUERY_VALUE, key.Out()) != ERROR_SUCCESS)
        return ListedValue::End;
    DWORD units = nameUnits;
    const LSTATUS result =
        RegEnumValueW(key.Get(), index, name, &units, nullptr, nullptr, nullptr, nullptr);
    if (result == ERROR_SUCCESS)
        return ListedValue::Found;
    // Only a name too long for the buffer moves on: every other failure
    // would come again at each further index.
    return result == ERROR_MORE_DATA ? ListedValue::Skipped : ListedValue::End;
}
