#include "stored_settings.h"

#include "store.h"
#include "stored_text.h"

StoredSwitch ReadStoredSwitch(LPCWSTR key, LPCWSTR name, TextHolder& text)
{
    if (!ReadStoredText(Hive::User, key, name, text))
        return StoredSwitch::Absent;
    const bool on = IsTrueText(text.Text());
    text.Release();
    return on ? StoredSwitch::On : StoredSwitch::Off;
}

StoredPercent ReadStoredPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value)
{
    if (!ReadStoredText(Hive::User, key, name, text))
        return StoredPercent::Absent;
    const bool valid = IsValidPercentText(text.Text());
    if (valid)
        *value = PercentTextValue(text.Text());
    text.Release();
    return valid ? StoredPercent::Valid : StoredPercent::Invalid;
}
