// ADVAPI32's token of the process and its user's SID, and the buffers of
// LocalFree that the SID's text comes in.
#include "state.h"

#include <sddl.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>

using namespace sim::detail;

namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// Not part of the state that Reset renews, so that a buffer that a case
// leaves is counted.
std::mutex gLocalLock;
std::set<const void*> gLocalBlocks;

// A SID as Windows lays it out: revision, count of subauthorities, the
// authority in six bytes with the most significant first, then each
// subauthority in four, least significant first.
std::vector<BYTE> SidBytes(const std::u16string& text)
{
    std::vector<unsigned long long> numbers;
    std::size_t at = 2;  // after "S-"
    while (at < text.size()) {
        unsigned long long number = 0;
        for (; at < text.size() && text[at] != u'-'; ++at)
            number = number * 10 + static_cast<unsigned>(text[at] - u'0');
        numbers.push_back(number);
        ++at;
    }
    if (text.compare(0, 2, u"S-") != 0 || numbers.size() < 2 || numbers.size() > 17)
        Unsupported("a user's SID other than S-R-A-S...");
    std::vector<BYTE> bytes = {static_cast<BYTE>(numbers[0]),
                               static_cast<BYTE>(numbers.size() - 2)};
    for (int shift = 40; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<BYTE>(numbers[1] >> shift));
    for (std::size_t i = 2; i < numbers.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<BYTE>(numbers[i] >> shift));
    }
    return bytes;
}

}  // namespace

HANDLE WINAPI GetCurrentProcess()
{
    return kCurrentProcess;
}

BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token)
{
    if (Enter("OpenProcessToken")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (process != kCurrentProcess || access != TOKEN_QUERY)
        Unsupported("OpenProcessToken other than of the own process, for querying");
    *token = NewTokenHandle();
    return TRUE;
}

// The user's SID follows the record in the caller's buffer, which the record
// points into.
BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS infoClass, LPVOID info,
                                DWORD length, LPDWORD returnLength)
{
    if (Enter("GetTokenInformation")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!IsTokenHandle(token) || infoClass != TokenUser)
        Unsupported("GetTokenInformation other than of a token's user");
    std::vector<BYTE> sid;
    {
        const LockedState state;
        sid = SidBytes(state->userSid);
    }
    const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
    *returnLength = needed;
    if (info == nullptr || length < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* const bytes = static_cast<BYTE*>(info);
    std::memcpy(bytes + sizeof(TOKEN_USER), sid.data(), sid.size());
    TOKEN_USER user = {{bytes + sizeof(TOKEN_USER), 0}};
    std::memcpy(bytes, &user, sizeof user);
    return TRUE;
}

BOOL WINAPI ConvertSidToStringSidW(PSID sid, LPWSTR* text)
{
    if (Enter("ConvertSidToStringSidW")) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const BYTE* const bytes = static_cast<const BYTE*>(sid);
    unsigned long long authority = 0;
    for (int i = 2; i < 8; ++i)
        authority = authority << 8 | bytes[i];
    std::string written = "S-" + std::to_string(bytes[0]) + "-" + std::to_string(authority);
    for (int i = 0; i < bytes[1]; ++i) {
        DWORD part = 0;
        std::memcpy(&part, bytes + 8 + 4 * i, sizeof part);  // the host is little-endian too
        written += "-" + std::to_string(part);
    }
    WCHAR* const buffer = new WCHAR[written.size() + 1];
    for (std::size_t i = 0; i <= written.size(); ++i)
        buffer[i] = static_cast<WCHAR>(written.c_str()[i]);
    std::lock_guard<std::mutex> lock(gLocalLock);
    gLocalBlocks.insert(buffer);
    *text = buffer;
    return TRUE;
}

HLOCAL WINAPI LocalFree(HLOCAL memory)
{
    (void)Enter("LocalFree");
    if (memory == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(gLocalLock);
    if (gLocalBlocks.erase(memory) == 0)
        Unsupported("LocalFree of a buffer that the stand-in did not give out");
    delete[] static_cast<WCHAR*>(memory);
    return nullptr;
}

namespace sim {

void SetUserSid(LPCWSTR sid)
{
    const LockedState state;
    state->userSid = ToU16(sid);
}

int LiveLocalBlocks()
{
    std::lock_guard<std::mutex> lock(gLocalLock);
    return static_cast<int>(gLocalBlocks.size());
}

}  // namespace sim
