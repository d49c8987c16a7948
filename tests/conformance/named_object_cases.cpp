// Named shared memory and the token's user: what a later start of the
// settings program finds the open dialog by.
#include "conformance.h"

#include <windows.h>

#include <sddl.h>

#include <string>

namespace {

const WCHAR kMemoryName[] = L"Local\\HazeConformanceMemory";
const DWORD kSentinel = 0xDEADBEEF;

HANDLE CreateMemory(DWORD* error)
{
    SetLastError(kSentinel);
    const HANDLE memory =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HWND),
                           kMemoryName);
    *error = GetLastError();
    return memory;
}

void SharedMemoryCases()
{
    DWORD error = 0;
    const HANDLE first = CreateMemory(&error);
    CONFORM(first != nullptr, "CreateFileMappingW of a new name: a handle");
    CONFORM(error == ERROR_SUCCESS,
            "a new name: last error 0, got " + std::to_string(error));
    HWND* const written =
        static_cast<HWND*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, sizeof(HWND)));
    CONFORM(written != nullptr, "MapViewOfFile for writing: a view");
    if (written == nullptr)
        return;
    CONFORM(*written == nullptr, "new memory starts out zero");
    const HWND value = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x00010ABC));
    *written = value;

    const HANDLE second = CreateMemory(&error);
    CONFORM(second != nullptr, "CreateFileMappingW of a name in use: a handle");
    CONFORM(error == ERROR_ALREADY_EXISTS,
            "a name in use: ERROR_ALREADY_EXISTS, got " + std::to_string(error));
    const HWND* const read =
        static_cast<const HWND*>(MapViewOfFile(second, FILE_MAP_READ, 0, 0, sizeof(HWND)));
    CONFORM(read != nullptr && *read == value, "a view of the name in use: what was written");
    CONFORM(read != nullptr && UnmapViewOfFile(read), "UnmapViewOfFile of a view: true");
    CONFORM(CloseHandle(second), "CloseHandle of the second handle: true");

    CONFORM(UnmapViewOfFile(written), "UnmapViewOfFile of the first view: true");
    CONFORM(CloseHandle(first), "CloseHandle of the first handle: true");
    // The last handle and view gone, the name is free and the memory new.
    const HANDLE again = CreateMemory(&error);
    CONFORM(again != nullptr && error == ERROR_SUCCESS,
            "the name after its last handle: new, last error " + std::to_string(error));
    const HWND* const fresh =
        static_cast<const HWND*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, sizeof(HWND)));
    CONFORM(fresh != nullptr && *fresh == nullptr, "memory made again starts out zero");
    if (fresh != nullptr)
        (void)UnmapViewOfFile(fresh);
    if (again != nullptr)
        (void)CloseHandle(again);
}

// The user's SID as text; empty when a step failed. A std::u16string, since
// the host's C library takes wide characters for four bytes.
std::u16string UserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::u16string();
    DWORD size = kSentinel;
    SetLastError(kSentinel);
    const BOOL sized = GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    CONFORM(!sized && GetLastError() == ERROR_INSUFFICIENT_BUFFER,
            "GetTokenInformation without a buffer: false, ERROR_INSUFFICIENT_BUFFER");
    CONFORM(size != kSentinel && size > sizeof(TOKEN_USER),
            "GetTokenInformation without a buffer answers the size, got " + std::to_string(size));
    std::u16string text;
    std::string user(size != kSentinel ? size : 0, '\0');
    if (GetTokenInformation(token, TokenUser, &user[0], size, &size)) {
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(&user[0])->User.Sid, &sid)) {
            text = reinterpret_cast<const char16_t*>(sid);
            CONFORM(LocalFree(sid) == nullptr, "LocalFree of the SID's text: null");
        }
    }
    (void)CloseHandle(token);
    return text;
}

void TokenUserCases()
{
    const std::u16string sid = UserSid();
    CONFORM(sid.compare(0, 6, u"S-1-5-") == 0, "the user's SID as text starts with S-1-5-");
    CONFORM(sid.find(u'\\') == std::u16string::npos, "the SID's text holds no backslash");
    CONFORM(UserSid() == sid, "the SID's text is the same at every call");
}

}  // namespace

void RunNamedObjectConformance()
{
    SharedMemoryCases();
    TokenUserCases();
}
