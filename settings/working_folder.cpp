#include "working_folder.h"

namespace {

// The program file's path, of at most 520 characters, and its terminator. The
// folder, a part of it, fits in the same buffer.
constexpr DWORD kFolderUnits = 521;

const WCHAR kApplierName[] = L"Deriza.exe";
constexpr std::size_t kApplierNameLength = sizeof kApplierName / sizeof kApplierName[0] - 1;

}  // namespace

bool GetWorkingFolder(TextHolder& folder)
{
    WCHAR* const text = folder.Allocate(kFolderUnits);
    if (text == nullptr) {
        folder.Release();
        return false;
    }
    // Not the current directory: a shortcut's "Start in" or a command
    // prompt elsewhere would then choose which applier runs at log-on.
    // Windows 2000 and XP answer a name that does not fit with the
    // buffer's size, cut off, with neither terminator nor error code;
    // later systems terminate it. The size tells on all of them.
    const DWORD length = GetModuleFileNameW(nullptr, text, kFolderUnits);
    DWORD end = length < kFolderUnits ? length : 0;
    // The folder keeps the backslash before the file's name. A name
    // without one would leave a folder that is no folder at all, and an
    // applier path that the current directory resolves.
    while (end > 0 && text[end - 1] != L'\\')
        --end;
    if (end == 0) {
        folder.Release();
        return false;
    }
    text[end] = L'\0';
    return true;
}

Answer BuildApplierPath(TextHolder& path)
{
    path.Release();
    TextHolder folder;
    if (!GetWorkingFolder(folder))
        return Answer::No;
    WCHAR* const text = path.Allocate(lstrlenW(folder.Text()) + kApplierNameLength + 1);
    if (text == nullptr)
        return Answer::OutOfMemory;
    // The wide wsprintfW takes %s as a wide text, in both builds.
    (void)wsprintfW(text, L"%s%s", folder.Text(), kApplierName);
    return Answer::Yes;
}

bool IsStartablePath(LPCWSTR path)
{
    // A program started from a command line, as the entries under the Run key
    // are, has its name limited to MAX_PATH characters, terminator included;
    // the quotation marks around the name do not count. So the applier's path
    // may have at most 259 characters: from a folder of 249 characters
    // (before the backslash) on, nothing would start.
    return lstrlenW(path) < MAX_PATH;
}
