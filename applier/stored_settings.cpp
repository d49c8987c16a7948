#include "stored_settings.h"

#include "store.h"
#include "stored_text.h"

bool StoredSwitchIsOn(LPCWSTR key, LPCWSTR name, TextHolder& text)
{
    if (!ReadStoredText(Hive::User, key, name, text))
        return false;
    const bool on = IsTrueText(text.Text());
    text.Release();
    return on;
}

bool ReadStoredPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value)
{
    if (!ReadStoredText(Hive::User, key, name, text))
        return false;
    const bool valid = IsValidPercentText(text.Text());
    if (valid)
        *value = PercentTextValue(text.Text());
    text.Release();
    return valid;
}
