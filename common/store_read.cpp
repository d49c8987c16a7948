#include "store.h"

#include "registry.h"

namespace {

bool IsTaken(DWORD type, TextTypes types)
{
    return type == REG_SZ || (type == REG_EXPAND_SZ && types == TextTypes::StringOrExpandable);
}

}  // namespace

StoredValue ReadStoredValue(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextTypes types,
                            TextHolder& holder)
{
    const HKEY root = HiveRoot(hive);
    if (RegProbeValue(root, subkey, valueName) != RegStatus::Success)
        return StoredValue::Absent;
    DWORD size = 0;
    DWORD type = REG_NONE;
    if (RegReadString(root, subkey, valueName, &size, holder, &type) != RegStatus::Success ||
        holder.Empty())
        return StoredValue::Absent;
    // A number's bytes read as text are another number: a DWORD of 50 would
    // be the text "2".
    if (!IsTaken(type, types)) {
        holder.Release();
        return StoredValue::OtherType;
    }
    return StoredValue::Text;
}

bool ReadStoredText(Hive hive, LPCWSTR subkey, LPCWSTR valueName, TextHolder& holder)
{
    return ReadStoredValue(hive, subkey, valueName, TextTypes::String, holder) ==
           StoredValue::Text;
}
