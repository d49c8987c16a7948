#include "working_folder.h"

namespace {

// A path of at most 520 characters, the trailing backslash included, and its terminator.
constexpr DWORD kFolderCapacity = 520;
constexpr std::size_t kFolderUnits = kFolderCapacity + 1;

const WCHAR kApplierName[] = L"Deriza.exe";
constexpr std::size_t kApplierNameLength = sizeof kApplierName / sizeof kApplierName[0] - 1;

}  // namespace

bool GetWorkingFolder(TextHolder& folder)
{
    try {
        WCHAR* const text = folder.Allocate(kFolderUnits);
        // A directory that does not fit is not copied: the answer is then the
        // size it would need, terminator included, and the buffer holds nothing.
        const DWORD length = GetCurrentDirectoryW(kFolderCapacity, text);
        if (length == 0 || length >= kFolderCapacity) {
            folder.Release();
            return false;
        }
        // Only a drive root comes with its backslash already.
        if (text[length - 1] != L'\\') {
            text[length] = L'\\';
            text[length + 1] = L'\0';
        }
        return true;
    } catch (...) {
        folder.Release();
        return false;
    }
}

bool BuildApplierPath(TextHolder& path)
{
    path.Release();
    TextHolder folder;
    if (!GetWorkingFolder(folder))
        return false;
    WCHAR* const text = path.Allocate(TextLength(folder.Text()) + kApplierNameLength + 1);
    // The wide wsprintfW takes %s as a wide text, in both builds.
    (void)wsprintfW(text, L"%s%s", folder.Text(), kApplierName);
    return true;
}

bool IsStartablePath(LPCWSTR path)
{
    // A program started from a command line, as the entries under the Run key
    // are, has its name limited to MAX_PATH characters, terminator included;
    // the quotation marks around the name do not count. So the applier's path
    // may have at most 259 characters: from a current directory of 249
    // characters (before the backslash) on, nothing would start.
    return TextLength(path) < MAX_PATH;
}
