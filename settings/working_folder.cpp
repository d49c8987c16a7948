#include "working_folder.h"

#include "text.h"

#include <memory>

namespace {

// A path of at most 520 characters, the trailing backslash included, and its terminator.
constexpr DWORD kFolderCapacity = 520;
constexpr std::size_t kFolderUnits = kFolderCapacity + 1;

const WCHAR kApplierName[] = L"Deriza.exe";
constexpr std::size_t kApplierNameLength = sizeof kApplierName / sizeof kApplierName[0] - 1;

}  // namespace

bool GetWorkingFolder(WCHAR** folder)
{
    *folder = nullptr;
    try {
        *folder = NewText(kFolderUnits);
        WCHAR* text = *folder;
        // A directory that does not fit is not copied: the answer is then the
        // size it would need, terminator included, and the buffer holds nothing.
        const DWORD length = GetCurrentDirectoryW(kFolderCapacity, text);
        if (length == 0 || length >= kFolderCapacity) {
            delete[] text;
            *folder = nullptr;
            return false;
        }
        // Only a drive root comes with its backslash already.
        if (text[length - 1] != L'\\') {
            text[length] = L'\\';
            text[length + 1] = L'\0';
        }
        return true;
    } catch (...) {
        delete[] *folder;
        *folder = nullptr;
        return false;
    }
}

bool BuildApplierPath(WCHAR** path)
{
    *path = nullptr;
    WCHAR* folderText = nullptr;
    if (!GetWorkingFolder(&folderText))
        return false;
    const std::unique_ptr<WCHAR[]> folder(folderText);
    *path = NewText(TextLength(folder.get()) + kApplierNameLength + 1);
    // The wide wsprintfW takes %s as a wide text, in both builds.
    (void)wsprintfW(*path, L"%s%s", folder.get(), kApplierName);
    return true;
}
