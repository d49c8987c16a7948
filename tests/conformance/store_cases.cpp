#include "conformance.h"

#include "registry.h"
#include "store.h"
#include "stored_settings.h"
#include "stored_text.h"

#include <shlwapi.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// ResetTestKeys deletes this key with all that lies below it, so a key used by a new case belongs
// under it too.
const WCHAR kTestRoot[] = L"Software\\HazeOverdeckConformance";
const WCHAR kTestKey[] = L"Software\\HazeOverdeckConformance\\Values\\";
// Only the first write in Writes uses this path, so after the reset its three levels are missing
// and that write has to create them.
const WCHAR kDeepKey[] = L"Software\\HazeOverdeckConformance\\Deep\\Er\\Est\\";
// What an out-value holds before a call, so that one left unwritten shows.
const DWORD kUntouchedSize = 0xBDBDBDBD;
const BYTE kUntouchedByte = 0xBD;

// Turns a text into plain characters for a failure message: a null pointer shows as "(null)", and
// a character beyond ASCII as a question mark.
std::string Describe(LPCWSTR text)
{
    if (text == nullptr)
        return "(null)";
    std::string out;
    for (; *text != L'\0'; ++text)
        out += (*text < 128) ? static_cast<char>(*text) : '?';
    return out;
}

std::string Expected(const char* what, const std::string& expected, const std::string& got)
{
    return std::string(what) + ": expected " + expected + ", got " + got;
}

// Null equals nothing, not even another null, so a holder without a text fails against an expected
// empty text instead of passing for it.
bool SameText(LPCWSTR a, LPCWSTR b)
{
    if (a == nullptr || b == nullptr)
        return false;
    // Stops at the first difference or at the end of `a`. For "ab" and "abc" it stops at the
    // terminator and the c, which differ, so a mere beginning does not count as equal.
    while (*a != L'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Stores exactly the type and the count of bytes it is given, creating the key if need be. `size`
// is in bytes and nothing is added to it, so a caller can leave out the terminator.
void SetRaw(LPCWSTR name, DWORD type, const void* bytes, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kTestKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        CONFORM(false, "creating the test key");
        return;
    }
    CONFORM(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(bytes), size) ==
                ERROR_SUCCESS,
            "setting a raw test value");
    RegCloseKey(key);
}

// A REG_SZ value with its terminator. (No std::wstring: the host build's
// wchar_t is two bytes, which the C library's wide functions do not expect.)
void SetRawText(LPCWSTR name, LPCWSTR text)
{
    SetRaw(name, REG_SZ, text, static_cast<DWORD>(2 * lstrlenW(text) + 2));
}

// Bytes of a value as stored, read straight from the registry.
bool GetRaw(LPCWSTR subkey, LPCWSTR name, std::vector<BYTE>* bytes)
{
    HKEY key = nullptr;
    // On this path `bytes` keeps what it held before, so the answer has to be checked before the
    // content.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = kUntouchedSize;
    // Without a buffer the call gives only the size, which the vector then gets before the second
    // call reads the data.
    LSTATUS result = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
    // After a failure `size` may still hold the sentinel, which would ask the vector for about
    // three gigabytes.
    if (result != ERROR_SUCCESS)
        size = 0;
    bytes->assign(size, kUntouchedByte);
    // A value of no bytes is present and counts as read; there is nothing to fetch for it.
    if (result == ERROR_SUCCESS && size != 0)
        result = RegQueryValueExW(key, name, nullptr, nullptr, bytes->data(), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void ResetTestKeys()
{
    (void)SHDeleteKeyW(HKEY_CURRENT_USER, kTestRoot);  // absent on the first run
}

// `count` times `c`, terminated.
std::vector<WCHAR> Repeat(WCHAR c, std::size_t count)
{
    std::vector<WCHAR> text(count + 1, c);
    text[count] = L'\0';
    return text;
}

void ReadLengths()
{
    struct Case {
        int line;
        std::size_t chars;
        const char* what;
    };
    const Case cases[] = {
        {__LINE__, 0, "empty value, terminator only"},
        {__LINE__, 1, "one character"},
        {__LINE__, 31, "31 characters fill the first buffer"},
        {__LINE__, 32, "32 characters need the second buffer"},
        {__LINE__, 300, "300 characters"},
        {0, 0, nullptr},
    };
    for (const Case* c = cases; c->what != nullptr; ++c) {
        const std::vector<WCHAR> text = Repeat(L'x', c->chars);
        SetRawText(L"Length", text.data());
        TextHolder holder;
        DWORD size = 0;  // in: characters, 0 for the first buffer's
        const RegStatus status =
            RegReadString(HKEY_CURRENT_USER, kTestKey, L"Length", &size, holder, nullptr);
        CONFORM_AT(c->line, status == RegStatus::Success,
                   Expected(c->what, "status 0", std::to_string(static_cast<int>(status))));
        CONFORM_AT(c->line, size == 2 * c->chars + 2,
                   Expected(c->what, "size " + std::to_string(2 * c->chars + 2),
                            std::to_string(size)));
        CONFORM_AT(c->line, SameText(holder.Text(), text.data()),
                   Expected(c->what, "the stored text", Describe(holder.Text())));
    }
}

void ReadOddValues()
{
    // Values stored by someone else: no terminator, an odd length.
    const WCHAR noTerminator[] = {L'a', L'b'};
    SetRaw(L"Odd", REG_SZ, noTerminator, sizeof noTerminator);
    TextHolder holder;
    CONFORM(ReadStoredText(Hive::User, kTestKey, L"Odd", holder), "REG_SZ without terminator read");
    CONFORM(SameText(holder.Text(), L"ab"),
            Expected("REG_SZ without terminator", "ab", Describe(holder.Text())));

    const BYTE oddBytes[] = {'a', 0, 'b', 0, 'c'};
    SetRaw(L"Odd", REG_SZ, oddBytes, sizeof oddBytes);
    CONFORM(ReadStoredText(Hive::User, kTestKey, L"Odd", holder), "odd REG_SZ read");
    CONFORM(SameText(holder.Text(), L"ab"),
            Expected("odd REG_SZ drops its last byte", "ab", Describe(holder.Text())));

    const std::vector<WCHAR> longRaw(40, L'z');  // 80 bytes, no terminator
    SetRaw(L"Odd", REG_SZ, longRaw.data(), static_cast<DWORD>(2 * longRaw.size()));
    DWORD size = 0;
    CONFORM(RegReadString(HKEY_CURRENT_USER, kTestKey, L"Odd", &size, holder, nullptr) ==
                RegStatus::Success,
            "long value without terminator read");
    CONFORM(SameText(holder.Text(), Repeat(L'z', 40).data()),
            Expected("long value without terminator", "40 z", Describe(holder.Text())));
}

// The registry layer reads any value's bytes and tells its type; the store
// takes a string value, and an expandable one only where asked to.
void ValueTypes()
{
    const DWORD number = 0x00350032;  // the bytes of the text "25"
    const WCHAR text[] = L"25";
    struct TypeCase {
        int line;
        const char* what;
        DWORD type;
        const void* bytes;
        DWORD size;
        StoredValue asString;
        StoredValue asStringOrExpandable;
    };
    const TypeCase cases[] = {
        {__LINE__, "REG_SZ", REG_SZ, text, sizeof text, StoredValue::Text, StoredValue::Text},
        {__LINE__, "REG_EXPAND_SZ", REG_EXPAND_SZ, text, sizeof text, StoredValue::OtherType,
         StoredValue::Text},
        {__LINE__, "REG_MULTI_SZ", REG_MULTI_SZ, text, sizeof text, StoredValue::OtherType,
         StoredValue::OtherType},
        {__LINE__, "REG_BINARY", REG_BINARY, text, sizeof text, StoredValue::OtherType,
         StoredValue::OtherType},
        {__LINE__, "REG_DWORD", REG_DWORD, &number, sizeof number, StoredValue::OtherType,
         StoredValue::OtherType},
        {0, nullptr, REG_NONE, nullptr, 0, StoredValue::Absent, StoredValue::Absent},
    };
    for (const TypeCase* c = cases; c->what != nullptr; ++c) {
        SetRaw(L"Typed", c->type, c->bytes, c->size);
        TextHolder holder;
        DWORD size = 0;
        DWORD type = kUntouchedSize;
        CONFORM_AT(c->line,
                   RegReadString(HKEY_CURRENT_USER, kTestKey, L"Typed", &size, holder, &type) ==
                           RegStatus::Success &&
                       type == c->type && SameText(holder.Text(), L"25"),
                   Expected(c->what, "its bytes as \"25\" and its type",
                            Describe(holder.Text()) + " of type " + std::to_string(type)));
        for (const TextTypes types : {TextTypes::String, TextTypes::StringOrExpandable}) {
            const StoredValue expected =
                types == TextTypes::String ? c->asString : c->asStringOrExpandable;
            const StoredValue read = ReadStoredValue(Hive::User, kTestKey, L"Typed", types, holder);
            CONFORM_AT(c->line, read == expected && holder.Empty() == (read != StoredValue::Text),
                       Expected(c->what, std::to_string(static_cast<int>(expected)),
                                std::to_string(static_cast<int>(read)) + " holding " +
                                    Describe(holder.Text())));
        }
        CONFORM_AT(c->line,
                   ReadStoredText(Hive::User, kTestKey, L"Typed", holder) ==
                       (c->asString == StoredValue::Text),
                   Expected(c->what, "ReadStoredText as a string value only", "another answer"));
    }
}

void AbsentValues()
{
    TextHolder holder;
    WCHAR* const sentinel = holder.Allocate(2);
    sentinel[0] = L'S';
    sentinel[1] = L'\0';
    CONFORM(!ReadStoredText(Hive::User, kTestKey, L"Absent", holder), "absent value answers false");
    CONFORM(holder.Text() == sentinel, "absent value leaves the holder untouched");
    CONFORM(!ReadStoredText(Hive::User, L"Software\\HazeOverdeckConformance\\NoKey\\", L"Absent",
                            holder),
            "absent key answers false");
    CONFORM(holder.Text() == sentinel, "absent key leaves the holder untouched");

    CONFORM(RegProbeValue(HKEY_CURRENT_USER, kTestKey, L"Absent") == RegStatus::ValueAbsent,
            "probe of an absent value: 3");
    CONFORM(RegProbeValue(HKEY_CURRENT_USER, L"Software\\HazeOverdeckConformance\\NoKey\\",
                          L"Absent") == RegStatus::OpenFailed,
            "probe in an absent key: 2");
    const DWORD number = 7;
    SetRaw(L"Number", REG_DWORD, &number, sizeof number);
    CONFORM(RegProbeValue(HKEY_CURRENT_USER, kTestKey, L"Number") == RegStatus::Success,
            "probe of a value of another type: 0");

    DWORD size = 0;
    CONFORM(RegReadString(HKEY_CURRENT_USER, kTestKey, L"Absent", &size, holder, nullptr) ==
                RegStatus::ReadFailed,
            "read of an absent value: 4");
    CONFORM(holder.Empty(), "a failed read leaves the holder empty");
    CONFORM(RegReadString(HKEY_CURRENT_USER, kTestKey, L"Number", nullptr, holder, nullptr) ==
                RegStatus::BadArgument,
            "read without size: 1");
}

// A value that holds an empty text is present: the read answers true, where an absent value
// answers false.
void EmptyValue()
{
    SetRawText(L"Empty", L"");
    TextHolder holder;
    CONFORM(ReadStoredText(Hive::User, kTestKey, L"Empty", holder), "present empty value: true");
    CONFORM(SameText(holder.Text(), L""), "present empty value gives an empty text");
    CONFORM(!IsTrueText(holder.Text()) && !IsValidPercentText(holder.Text()),
            "an empty text is neither on nor a percent");
}

// The out-value starts as a sentinel above 100, which no percent text gives,
// so that a write where none belongs shows.
void StoredPercents()
{
    // 0xEE is 238, so it cannot be mistaken for a percent that was read.
    constexpr BYTE kUntouched = 0xEE;
    struct PercentCase {
        int line;
        const char* what;
        LPCWSTR text;  // null: the value is absent
        StoredPercent result;
        BYTE value;
    };
    const PercentCase cases[] = {
        {__LINE__, "absent", nullptr, StoredPercent::Absent, kUntouched},
        {__LINE__, "101", L"101", StoredPercent::Invalid, kUntouched},
        {__LINE__, "abc", L"abc", StoredPercent::Invalid, kUntouched},
        {__LINE__, "empty", L"", StoredPercent::Invalid, kUntouched},
        {__LINE__, "0", L"0", StoredPercent::Valid, 0},
        {__LINE__, "100", L"100", StoredPercent::Valid, 100},
        {0, nullptr, nullptr, StoredPercent::Absent, 0},
    };
    for (const PercentCase* c = cases; c->what != nullptr; ++c) {
        if (c->text != nullptr)
            SetRawText(L"Percent", c->text);
        TextHolder holder;
        BYTE value = kUntouched;
        // No case writes a value named "Absent", so the row without a text does not depend on what
        // earlier rows left under "Percent".
        LPCWSTR const name = c->text != nullptr ? L"Percent" : L"Absent";
        const StoredPercent result = ReadStoredPercent(kTestKey, name, holder, &value);
        CONFORM_AT(c->line, result == c->result,
                   Expected(c->what, std::to_string(static_cast<int>(c->result)),
                            std::to_string(static_cast<int>(result))));
        CONFORM_AT(c->line, value == c->value,
                   Expected(c->what, std::to_string(c->value), std::to_string(value)));
        // The holder ends up empty for every result, also where a text was found and judged, so a
        // caller gets the number but not the text.
        CONFORM_AT(c->line, holder.Empty(),
                   Expected(c->what, "an empty holder", Describe(holder.Text())));
    }
}

void Writes()
{
    CONFORM(WriteStoredText(Hive::User, kDeepKey, L"Created", L"70"),
            "a write creates every missing key");
    std::vector<BYTE> bytes;
    // Two digits and the terminator, two bytes each.
    CONFORM(GetRaw(kDeepKey, L"Created", &bytes) && bytes.size() == 6,
            Expected("\"70\" stored", "6 bytes", std::to_string(bytes.size())));

    DWORD size = 0;  // in: characters, 0 for the text's own length
    CONFORM(RegWriteString(HKEY_CURRENT_USER, kTestKey, L"Hundred", &size, L"100") ==
                RegStatus::Success,
            "write of \"100\"");
    // The size comes back in bytes: three digits and the terminator make 8.
    CONFORM(size == 8, Expected("size after writing \"100\"", "8", std::to_string(size)));
    // The length is tested before bytes 6 and 7 are looked at, so a shorter value fails the check
    // and is not read past its end.
    CONFORM(GetRaw(kTestKey, L"Hundred", &bytes) && bytes.size() == 8 && bytes[6] == 0 &&
                bytes[7] == 0 && bytes[0] == '1',
            "\"100\" is stored as 8 bytes ending in the terminator");

    // An empty text is stored as its terminator alone, which keeps the value present instead of
    // removing it.
    CONFORM(WriteStoredText(Hive::User, kTestKey, L"Blank", L""), "write of an empty text");
    CONFORM(GetRaw(kTestKey, L"Blank", &bytes) && bytes.size() == 2,
            Expected("empty text stored", "2 bytes", std::to_string(bytes.size())));

    // Back to 0, a size that was accepted above, so only the missing text can be the cause of the
    // refusal.
    size = 0;
    CONFORM(RegWriteString(HKEY_CURRENT_USER, kTestKey, L"None", &size, nullptr) ==
                RegStatus::BadArgument,
            "write without text: 1");
    CONFORM(RegWriteString(HKEY_CURRENT_USER, kTestKey, L"None", nullptr, L"x") ==
                RegStatus::BadArgument,
            "write without size: 1");
}

// The steps build on each other: the value is planted, removed and probed, and the second removal
// fails because the first one worked. NoKey has to stay a key that no case creates.
void Removals()
{
    SetRawText(L"Doomed", L"x");
    CONFORM(RegRemoveValue(HKEY_CURRENT_USER, kTestKey, L"Doomed") == RegStatus::Success,
            "removal of a present value: 0");
    CONFORM(RegProbeValue(HKEY_CURRENT_USER, kTestKey, L"Doomed") == RegStatus::ValueAbsent,
            "a removed value is gone");
    CONFORM(RegRemoveValue(HKEY_CURRENT_USER, kTestKey, L"Doomed") == RegStatus::DeleteFailed,
            "removal of an absent value: 6");
    CONFORM(RegRemoveValue(HKEY_CURRENT_USER, L"Software\\HazeOverdeckConformance\\NoKey\\",
                           L"Doomed") == RegStatus::OpenFailed,
            "removal in an absent key: 2");
    CONFORM(!RemoveStoredValue(Hive::User, kTestKey, L"Doomed"),
            "RemoveStoredValue of an absent value: false");
}

}  // namespace

void RunStoreConformance()
{
    ResetTestKeys();
    ReadLengths();
    ReadOddValues();
    ValueTypes();
    AbsentValues();
    EmptyValue();
    StoredPercents();
    Writes();
    Removals();
    ResetTestKeys();
}
