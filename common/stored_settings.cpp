#include "stored_settings.h"

#include "store.h"
#include "stored_text.h"
#include "target_names.h"

namespace {

// The machine-wide policy first: it holds for every user of the machine.
constexpr Hive kPolicyHives[] = {Hive::Machine, Hive::User};

bool IsSwitchText(LPCWSTR text)
{
    return IsTrueText(text) || IsFalseText(text);
}

// The first policy text that `accepted` takes stays in the holder.
bool ReadPolicyText(LPCWSTR name, TextHolder& text, bool (*accepted)(LPCWSTR))
{
    for (const Hive hive : kPolicyHives) {
        if (ReadStoredText(hive, kPolicyKey, name, text) && accepted(text.Text()))
            return true;
        text.Release();
    }
    return false;
}

}  // namespace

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

bool ReadPolicySwitch(LPCWSTR name, TextHolder& text, bool* on)
{
    if (!ReadPolicyText(name, text, IsSwitchText))
        return false;
    *on = IsTrueText(text.Text());
    text.Release();
    return true;
}

bool ReadPolicyPercent(LPCWSTR name, TextHolder& text, BYTE* value)
{
    if (!ReadPolicyText(name, text, IsValidPercentText))
        return false;
    *value = PercentTextValue(text.Text());
    text.Release();
    return true;
}

StoredSwitch ReadSettingSwitch(LPCWSTR key, LPCWSTR name, TextHolder& text)
{
    bool on = false;
    if (ReadPolicySwitch(name, text, &on))
        return on ? StoredSwitch::On : StoredSwitch::Off;
    return ReadStoredSwitch(key, name, text);
}

StoredPercent ReadSettingPercent(LPCWSTR key, LPCWSTR name, TextHolder& text, BYTE* value)
{
    if (ReadPolicyPercent(name, text, value))
        return StoredPercent::Valid;
    return ReadStoredPercent(key, name, text, value);
}
