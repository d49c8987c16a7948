// ADVAPI32 registry functions over an in-process tree of two hives.
#include "state.h"

#include <shlwapi.h>

#include <cstring>
#include <iterator>

namespace sim::detail {
namespace {

// Under the state's lock. Not renewed by Reset, so that a case never meets a
// key handle of an earlier one.
ULONG_PTR gNextKey = 0x1000;

// Empty parts are dropped, so leading, trailing and doubled backslashes make no difference:
// "\Software\\Tools\" gives {"Software", "Tools"}. A path without any part gives an empty list,
// which Walk answers with the key it started from.
std::vector<std::u16string> SplitPath(LPCWSTR path)
{
    std::vector<std::u16string> parts;
    std::u16string part;
    for (const char16_t c : ToU16(path)) {
        if (c == u'\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

// Null for anything but the two predefined roots; Resolve relies on this to tell a root from a
// handle that NewHandle gave out.
RegKey* HiveOf(State& state, HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return &state.currentUser;
    if (root == HKEY_LOCAL_MACHINE)
        return &state.localMachine;
    return nullptr;
}

bool WritesRefused(const State& state, HKEY root)
{
    return (root == HKEY_CURRENT_USER && state.refuseUserWrites) ||
           (root == HKEY_LOCAL_MACHINE && state.refuseMachineWrites);
}

// Follows the path one subkey at a time. With `create` it adds each missing key on the way, so a
// nested path is made in one call; without it the tree stays as it was. The pointer belongs to the
// tree and is good only while the lock is held and the key is not deleted.
RegKey* Walk(RegKey* key, const std::vector<std::u16string>& path, bool create)
{
    for (const std::u16string& part : path) {
        if (key == nullptr)
            return nullptr;
        auto found = key->subkeys.find(part);
        if (found == key->subkeys.end()) {
            if (!create)
                return nullptr;
            found = key->subkeys.emplace(part, std::make_unique<RegKey>()).first;
        }
        key = found->second.get();
    }
    return key;
}

// The root and path of an open handle or of a predefined root.
bool Resolve(State& state, HKEY handle, HKEY* root, std::vector<std::u16string>* path)
{
    if (HiveOf(state, handle) != nullptr) {
        *root = handle;
        path->clear();
        return true;
    }
    // An open handle stands for a root and a path, not for a RegKey, so no pointer is left
    // dangling when SHDeleteKeyW removes the key.
    auto open = state.openKeys.find(reinterpret_cast<ULONG_PTR>(handle));
    if (open == state.openKeys.end())
        return false;
    *root = open->second.root;
    *path = open->second.path;
    return true;
}

// Null has two causes: the handle is not open, or its key has been deleted since. As the path is
// walked anew on each call, the handle works again once a key is created at the same place.
RegKey* KeyOfHandle(State& state, HKEY handle, HKEY* root)
{
    std::vector<std::u16string> path;
    if (!Resolve(state, handle, root, &path))
        return nullptr;
    return Walk(HiveOf(state, *root), path, false);
}

// The key of a handle through which its values may be changed; null with the
// failure that Windows answers in `status` otherwise.
RegKey* WritableKeyOfHandle(State& state, HKEY handle, LSTATUS* status)
{
    HKEY root = nullptr;
    RegKey* entry = KeyOfHandle(state, handle, &root);
    if (entry == nullptr) {
        *status = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // Asked after the handle is looked up, so a bad handle answers ERROR_INVALID_PARAMETER even
    // under a root that refuses writes.
    if (WritesRefused(state, root)) {
        *status = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    *status = ERROR_SUCCESS;
    return entry;
}

// The hive and full path of `subKey` below an open handle or a predefined root.
bool ResolveSubKey(State& state, HKEY root, LPCWSTR subKey, OpenKey* named)
{
    if (!Resolve(state, root, &named->root, &named->path))
        return false;
    // The parts go behind those of the handle's own path: "Tools\View" below a handle of
    // "Software" becomes {"Software", "Tools", "View"}.
    for (std::u16string& part : SplitPath(subKey))
        named->path.push_back(std::move(part));
    return true;
}

// A string value as the programs write it: REG_SZ, whole characters, and one
// 0 character, the last.
bool IsTextWithOneTerminator(DWORD type, const BYTE* data, DWORD size)
{
    // Size 0 must be turned away here, as the loop would not run and the value would pass. An odd
    // size would make the loop read one byte past the end.
    if (type != REG_SZ || size < 2 || size % 2 != 0)
        return false;
    for (DWORD i = 0; i < size; i += 2) {
        const bool zero = data[i] == 0 && data[i + 1] == 0;
        // A character must be 0 exactly when it is the last. "ab" in 6 bytes passes; in 4 bytes it
        // fails at "b", which is last but not 0, and in 8 bytes at the first of its two
        // terminators.
        if (zero != (i + 2 == size))
            return false;
    }
    return true;
}

// Logs the call and answers whether it is to fail, by its name or as the nth
// registry call of any name. Both counts go on in either case.
bool EnterCounted(const char* name)
{
    const bool failByName = Enter(name);
    // TakeRegistryFault stands on the left because || skips its right side: the other way round, a
    // call that fails by its name would not be counted.
    return TakeRegistryFault() || failByName;
}

// Each call gives a new number, also for a key that is open already, so each handle needs its own
// RegCloseKey. The caller must hold the lock.
HKEY NewHandle(State& state, OpenKey named)
{
    const ULONG_PTR id = gNextKey++;
    state.openKeys[id] = std::move(named);
    return reinterpret_cast<HKEY>(id);
}

}  // namespace
}  // namespace sim::detail

using namespace sim::detail;

LSTATUS WINAPI RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result)
{
    // The lock is taken only after the call is entered, since OnCall's hook is to run without it
    // and may make platform calls itself.
    if (EnterCounted("RegOpenKeyExW")) {
        const LockedState state;
        state->refusedKey = subKey != nullptr ? sim::Narrow(subKey) : std::string();
        return ERROR_ACCESS_DENIED;
    }
    const LockedState state;
    OpenKey named = {nullptr, {}};
    if (!ResolveSubKey(state, root, subKey, &named))
        return ERROR_INVALID_PARAMETER;
    if (Walk(HiveOf(state, named.root), named.path, false) == nullptr)
        return ERROR_FILE_NOT_FOUND;
    // A missing key is reported before a refused one. The access asked for is not kept with the
    // handle; WritableKeyOfHandle checks for refusal again at each write.
    if ((access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0 && WritesRefused(state, named.root))
        return ERROR_ACCESS_DENIED;
    *result = NewHandle(state, std::move(named));
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExW(HKEY root, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM,
                               LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    if (EnterCounted("RegCreateKeyExW"))
        return ERROR_ACCESS_DENIED;
    const LockedState state;
    OpenKey named = {nullptr, {}};
    if (!ResolveSubKey(state, root, subKey, &named))
        return ERROR_INVALID_PARAMETER;
    // Tested before anything is created, so a refused call leaves the tree unchanged. It also
    // refuses a key that exists already, which RegOpenKeyExW would still open for reading.
    if (WritesRefused(state, named.root))
        return ERROR_ACCESS_DENIED;
    RegKey* const hive = HiveOf(state, named.root);
    // Must be asked before the creating walk, after which the key exists in either case and
    // `disposition` could not tell the two apart.
    const bool existed = Walk(hive, named.path, false) != nullptr;
    Walk(hive, named.path, true);
    if (disposition != nullptr)
        *disposition = existed ? 2 : 1;  // REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY
    *result = NewHandle(state, std::move(named));
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize)
{
    if (EnterCounted("RegQueryValueExW"))
        return ERROR_ACCESS_DENIED;
    if (reserved != nullptr || (data != nullptr && dataSize == nullptr))
        return ERROR_INVALID_PARAMETER;
    const LockedState state;
    HKEY root = nullptr;
    RegKey* entry = KeyOfHandle(state, key, &root);
    if (entry == nullptr)
        return ERROR_INVALID_PARAMETER;
    auto value = entry->values.find(ToU16(valueName));
    if (value == entry->values.end())
        return ERROR_FILE_NOT_FOUND;
    // The type is set before the size is looked at, so the caller gets it with ERROR_MORE_DATA
    // too.
    if (type != nullptr)
        *type = value->second.type;
    const DWORD needed = static_cast<DWORD>(value->second.bytes.size());
    if (dataSize == nullptr)
        return ERROR_SUCCESS;
    // A short buffer is left untouched and the size needed goes back: "ab" with its terminator
    // needs 6 bytes, so a buffer of 4 gets ERROR_MORE_DATA and 6. A null `data` skips this and
    // gets the size with ERROR_SUCCESS.
    if (data != nullptr && *dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data(), which memcpy must not be given even for 0 bytes.
    if (data != nullptr && needed != 0)
        std::memcpy(data, value->second.bytes.data(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameUnits,
                             LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (EnterCounted("RegEnumValueW"))
        return ERROR_ACCESS_DENIED;
    if (data != nullptr || dataSize != nullptr)
        Unsupported("RegEnumValueW with a data buffer");
    if (reserved != nullptr || valueName == nullptr || valueNameUnits == nullptr)
        return ERROR_INVALID_PARAMETER;
    const LockedState state;
    HKEY root = nullptr;
    RegKey* entry = KeyOfHandle(state, key, &root);
    if (entry == nullptr)
        return ERROR_INVALID_PARAMETER;
    // The index is a position among the values as they are now, so adding or deleting one between
    // calls can change which name an index gives.
    if (index >= entry->values.size())
        return ERROR_NO_MORE_ITEMS;
    auto value = entry->values.begin();
    std::advance(value, index);
    const std::u16string& name = value->first;
    // The count goes in with room for the terminator and comes back without it.
    if (name.size() + 1 > *valueNameUnits)
        return ERROR_MORE_DATA;
    // Copies the terminator too. A name of three characters needs a count of 4 and comes back with
    // 3; with a count of 3 it fails and the count stays as it was.
    std::memcpy(valueName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *valueNameUnits = static_cast<DWORD>(name.size());
    if (type != nullptr)
        *type = value->second.type;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data,
                              DWORD dataSize)
{
    if (EnterCounted("RegSetValueExW"))
        return ERROR_ACCESS_DENIED;
    const LockedState state;
    LSTATUS status = ERROR_SUCCESS;
    RegKey* entry = WritableKeyOfHandle(state, key, &status);
    if (entry == nullptr)
        return status;
    // Such a write is noted but still stored. A REG_DWORD is noted as well, as "Size: type 4, 4
    // bytes" for a value named Size. Refused writes have returned before this and are not noted.
    if (!IsTextWithOneTerminator(type, data, dataSize)) {
        state->malformedWrites.push_back(sim::Narrow(ToU16(valueName)) + ": type " +
                                        std::to_string(type) + ", " +
                                        std::to_string(dataSize) + " bytes");
    }
    // Makes the value if it is absent; otherwise the new type and bytes replace the old ones
    // entirely.
    RegValue& value = entry->values[ToU16(valueName)];
    value.type = type;
    value.bytes.assign(data, data + dataSize);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    if (EnterCounted("RegDeleteValueW"))
        return ERROR_ACCESS_DENIED;
    const LockedState state;
    LSTATUS status = ERROR_SUCCESS;
    RegKey* entry = WritableKeyOfHandle(state, key, &status);
    if (entry == nullptr)
        return status;
    return entry->values.erase(ToU16(valueName)) == 1 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI RegCloseKey(HKEY key)
{
    // Enter instead of EnterCounted keeps closes out of FailRegistryCall's count. A close made to
    // fail leaves the handle open, so OpenKeyCount still includes it.
    if (Enter("RegCloseKey"))
        return ERROR_INVALID_PARAMETER;
    const LockedState state;
    return state->openKeys.erase(reinterpret_cast<ULONG_PTR>(key)) == 1 ? ERROR_SUCCESS
                                                                        : ERROR_INVALID_PARAMETER;
}

namespace sim {

// Also affects handles opened earlier, as the flag is read at each write. The tests' own SetValue
// does not ask for it.
void RefuseWrites(HKEY root)
{
    const LockedState state;
    (root == HKEY_CURRENT_USER ? state->refuseUserWrites : state->refuseMachineWrites) = true;
}

// Writes straight into the tree: no log entry, no fault, no refusal and no note of a malformed
// write. Missing keys are created. `root` must be one of the two predefined roots, since the
// result of Walk is used without a test for null.
void SetValue(HKEY root, LPCWSTR key, LPCWSTR name, DWORD type, const std::vector<BYTE>& bytes)
{
    const LockedState state;
    RegValue& value = Walk(HiveOf(state, root), SplitPath(key), true)->values[ToU16(name)];
    value.type = type;
    value.bytes = bytes;
}

void SetString(HKEY root, LPCWSTR key, LPCWSTR name, LPCWSTR text)
{
    SetTyped(root, key, name, REG_SZ, text);
}

void SetTyped(HKEY root, LPCWSTR key, LPCWSTR name, DWORD type, LPCWSTR text)
{
    const std::u16string chars = ToU16(text);
    if (type == REG_DWORD) {
        DWORD number = 0;
        // "42" goes 4, then 4 * 10 + 2 = 42, stored as 2A 00 00 00. The text must be decimal
        // digits only; an empty one gives 0, and a number past 32 bits wraps.
        for (const char16_t c : chars)
            number = number * 10 + static_cast<DWORD>(c - u'0');
        const BYTE* begin = reinterpret_cast<const BYTE*>(&number);
        SetValue(root, key, name, type, std::vector<BYTE>(begin, begin + sizeof number));
        return;
    }
    const BYTE* begin = reinterpret_cast<const BYTE*>(chars.c_str());
    // The + 1 takes in the terminator that c_str() guarantees: "ab" becomes 6 bytes.
    SetValue(root, key, name, type, std::vector<BYTE>(begin, begin + 2 * (chars.size() + 1)));
}

// `type` and `bytes` may each be null when not wanted, and both stay unchanged when the answer is
// false. The bytes are copied out while the lock is held.
bool GetValue(HKEY root, LPCWSTR key, LPCWSTR name, DWORD* type, std::vector<BYTE>* bytes)
{
    const LockedState state;
    RegKey* entry = Walk(HiveOf(state, root), SplitPath(key), false);
    if (entry == nullptr)
        return false;
    auto value = entry->values.find(ToU16(name));
    if (value == entry->values.end())
        return false;
    if (type != nullptr)
        *type = value->second.type;
    if (bytes != nullptr)
        *bytes = value->second.bytes;
    return true;
}

bool GetString(HKEY root, LPCWSTR key, LPCWSTR name, std::u16string* text)
{
    std::vector<BYTE> bytes;
    if (!GetValue(root, key, name, nullptr, &bytes))
        return false;
    text->clear();
    // Stops at the end of the bytes as well, so a value stored without a terminator is read whole
    // and an odd last byte is ignored. The value's type is not looked at.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // The low byte comes first: 2D 4E gives 0x4E2D.
        const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0)
            break;
        *text += c;
    }
    return true;
}

bool KeyExists(HKEY root, LPCWSTR key)
{
    const LockedState state;
    return Walk(HiveOf(state, root), SplitPath(key), false) != nullptr;
}

int OpenKeyCount()
{
    const LockedState state;
    return static_cast<int>(state->openKeys.size());
}

std::vector<std::string> MalformedWrites()
{
    const LockedState state;
    return state->malformedWrites;
}

std::string RefusedKey()
{
    const LockedState state;
    return state->refusedKey;
}

}  // namespace sim

LSTATUS WINAPI SHDeleteKeyW(HKEY root, LPCWSTR subKey)
{
    if (Enter("SHDeleteKeyW"))
        return ERROR_ACCESS_DENIED;
    const LockedState state;
    std::vector<std::u16string> path = SplitPath(subKey);
    // The test for an empty path comes first because back() below needs a part; it also means that
    // a hive itself cannot be deleted.
    if (path.empty() || WritesRefused(state, root))
        return ERROR_ACCESS_DENIED;
    // A copy, as pop_back destroys the string that back() refers to. "Software\Tools" leaves
    // {"Software"} as the parent's path and "Tools" as the key to erase.
    const std::u16string last = path.back();
    path.pop_back();
    RegKey* parent = Walk(HiveOf(state, root), path, false);
    // Erasing the entry frees the key with all its values and subkeys. Handles open on any of them
    // stay in `openKeys` until RegCloseKey, but KeyOfHandle then finds no key for them.
    if (parent == nullptr || parent->subkeys.erase(last) == 0)
        return ERROR_FILE_NOT_FOUND;
    return ERROR_SUCCESS;
}
