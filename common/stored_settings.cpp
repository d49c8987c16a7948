#include "stored_settings.h"

#include "store.h"
#include "stored_text.h"

StoredSwitch ReadStoredSwitch(LPCWSTR key, LPCWSTR name, TextHolder& text)
{
    switch (ReadStoredValue(Hive::User, key, name, TextTypes::String, text)) {
    case StoredValue::Absent:
        return StoredSwitch::Absent;
    case StoredValue::OtherType:
        return StoredSwitch::Off;
    case StoredValue::Text:
        break;
    }
    const bool on = IsTrueText(text.Text());
    text.Release();
    return on ? StoredSwitch::On : StoredSwitch::Off;
}

StoredPercent ReadStoredPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value)
{
    switch (ReadStoredValue(Hive::User, key, name, TextTypes::String, text)) {
    case StoredValue::Absent:
        return StoredPercent::Absent;
    case StoredValue::OtherType:
        return StoredPercent::OtherType;
    case StoredValue::Text:
        break;
    }
    const bool valid = IsValidPercentText(text.Text());
    if (valid)
        *value = PercentTextValue(text.Text());
    text.Release();
    return valid ? StoredPercent::Valid : StoredPercent::Invalid;
}
