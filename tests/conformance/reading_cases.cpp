// The readings that decide a setting, from its four sources in their order:
// the machine's policy, the user's policy, the user's own value, and (as
// Absent or Invalid) the program's default. A policy value counts only as a
// REG_SZ text that its kind accepts.
#include "conformance.h"

#include "stored_settings.h"
#include "target_names.h"
#include "text.h"

#include <windows.h>

#include <string>

namespace {

// A value as a row stores it: none (null text), or a text of the given type.
struct Source {
    LPCWSTR text;
    DWORD type;
};

constexpr Source kNone = {nullptr, REG_SZ};

Source Text(LPCWSTR text)
{
    return {text, REG_SZ};
}

struct ReadingCase {
    int line;
    SettingKind kind;
    Source machinePolicy;
    Source userPolicy;
    Source own;
    int expected;  // a StoredSwitch or a StoredPercent
    BYTE value;    // of a Valid percent
};

const WCHAR kSwitch[] = L"Taskbar_Enable";
const WCHAR kPercent[] = L"Taskbar_Percents";
const BYTE kUntouched = 0xBD;

constexpr int kAbsent = 0;
constexpr int kOff = static_cast<int>(StoredSwitch::Off);
constexpr int kOn = static_cast<int>(StoredSwitch::On);
constexpr int kInvalid = static_cast<int>(StoredPercent::Invalid);
constexpr int kValid = static_cast<int>(StoredPercent::Valid);

void Put(HKEY root, LPCWSTR key, LPCWSTR name, const Source& source)
{
    if (source.text == nullptr)
        return;
    HKEY handle = nullptr;
    if (RegCreateKeyExW(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
        CONFORM(false, "creating a key of a reading case");
        return;
    }
    const DWORD bytes = static_cast<DWORD>(2 * lstrlenW(source.text) + 2);
    CONFORM(RegSetValueExW(handle, name, 0, source.type,
                           reinterpret_cast<const BYTE*>(source.text), bytes) == ERROR_SUCCESS,
            "setting a value of a reading case");
    RegCloseKey(handle);
}

void Remove(HKEY root, LPCWSTR key, LPCWSTR name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
        return;
    (void)RegDeleteValueW(handle, name);  // absent where the row stored none
    RegCloseKey(handle);
}

void Clear(LPCWSTR name)
{
    Remove(HKEY_LOCAL_MACHINE, kPolicyKey, name);
    Remove(HKEY_CURRENT_USER, kPolicyKey, name);
    Remove(HKEY_CURRENT_USER, kSettingsKey, name);
}

const ReadingCase kReadingCases[] = {
    // Each source decides where those before it set nothing.
    {__LINE__, SettingKind::Switch, kNone, kNone, kNone, kAbsent, 0},
    {__LINE__, SettingKind::Switch, kNone, kNone, Text(L"True"), kOn, 0},
    {__LINE__, SettingKind::Switch, kNone, kNone, Text(L"yes"), kOff, 0},
    {__LINE__, SettingKind::Switch, kNone, Text(L"False"), Text(L"True"), kOff, 0},
    {__LINE__, SettingKind::Switch, Text(L"True"), Text(L"False"), Text(L"False"), kOn, 0},
    {__LINE__, SettingKind::Switch, Text(L"false"), Text(L"True"), Text(L"True"), kOff, 0},
    {__LINE__, SettingKind::Switch, Text(L"TRUE"), kNone, kNone, kOn, 0},
    // A policy text that its kind does not accept sets nothing.
    {__LINE__, SettingKind::Switch, Text(L"yes"), Text(L"False"), Text(L"True"), kOff, 0},
    {__LINE__, SettingKind::Switch, Text(L"True "), kNone, Text(L"False"), kOff, 0},
    {__LINE__, SettingKind::Switch, Text(L""), Text(L""), kNone, kAbsent, 0},
    {__LINE__, SettingKind::Switch, {L"True", REG_EXPAND_SZ}, kNone, Text(L"False"), kOff, 0},
    {__LINE__, SettingKind::Switch, kNone, {L"False", REG_MULTI_SZ}, Text(L"True"), kOn, 0},
    {__LINE__, SettingKind::Switch, {L"\x0001", REG_DWORD}, kNone, kNone, kAbsent, 0},
    {__LINE__, SettingKind::Percent, Text(L"40"), Text(L"50"), Text(L"60"), kValid, 40},
    {__LINE__, SettingKind::Percent, kNone, Text(L"007"), Text(L"60"), kValid, 7},
    {__LINE__, SettingKind::Percent, kNone, kNone, Text(L"60"), kValid, 60},
    {__LINE__, SettingKind::Percent, kNone, kNone, Text(L"abc"), kInvalid, 0},
    {__LINE__, SettingKind::Percent, kNone, kNone, kNone, kAbsent, 0},
    {__LINE__, SettingKind::Percent, Text(L"101"), Text(L"50"), Text(L"60"), kValid, 50},
    {__LINE__, SettingKind::Percent, Text(L"abc"), Text(L"-1"), Text(L"60"), kValid, 60},
    {__LINE__, SettingKind::Percent, Text(L""), kNone, Text(L"70"), kValid, 70},
    {__LINE__, SettingKind::Percent, Text(L"True"), kNone, kNone, kAbsent, 0},
    {__LINE__, SettingKind::Percent, {L"40", REG_EXPAND_SZ}, kNone, Text(L"101"), kInvalid, 0},
    {0, SettingKind::Switch, kNone, kNone, kNone, 0, 0},
};

std::string Row(const char* what, int expected, int got)
{
    return std::string(what) + ": expected " + std::to_string(expected) + ", got " +
           std::to_string(got);
}

}  // namespace

void RunSettingReadingConformance()
{
    for (const ReadingCase* c = kReadingCases; c->line != 0; ++c) {
        const LPCWSTR name = c->kind == SettingKind::Switch ? kSwitch : kPercent;
        Clear(name);
        Put(HKEY_LOCAL_MACHINE, kPolicyKey, name, c->machinePolicy);
        Put(HKEY_CURRENT_USER, kPolicyKey, name, c->userPolicy);
        Put(HKEY_CURRENT_USER, kSettingsKey, name, c->own);
        TextHolder text;
        if (c->kind == SettingKind::Switch) {
            const int got = static_cast<int>(ReadSettingSwitch(kSettingsKey, name, text));
            CONFORM_AT(c->line, got == c->expected, Row("switch", c->expected, got));
        } else {
            BYTE value = kUntouched;
            const int got = static_cast<int>(ReadSettingPercent(kSettingsKey, name, text, &value));
            CONFORM_AT(c->line, got == c->expected, Row("percent", c->expected, got));
            const int expectedValue = c->expected == kValid ? c->value : kUntouched;
            CONFORM_AT(c->line, value == expectedValue,
                       Row("percent value", expectedValue, value));
        }
        CONFORM_AT(c->line, text.Empty(), "the reading left a text in its holder");
        Clear(name);
    }
}
