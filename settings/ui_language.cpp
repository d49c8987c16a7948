#include "ui_language.h"

#include <windows.h>

namespace {

typedef LANGID(WINAPI* UiLanguageProc)();

}  // namespace

bool CaptureEnglishTexts()
{
    // Windows 2000 brought the user-interface language; looked up rather than
    // imported, so that an older Windows still loads the program and reads its
    // version refusal in the user's default language.
    const HMODULE kernel32 = GetModuleHandleW(L"KERNEL32.DLL");
    const FARPROC proc = GetProcAddress(kernel32, "GetUserDefaultUILanguage");
    const UiLanguageProc uiLanguage =
        reinterpret_cast<UiLanguageProc>(reinterpret_cast<void*>(proc));
    const LANGID language = uiLanguage != nullptr ? uiLanguage() : GetUserDefaultLangID();
    return PRIMARYLANGID(language) != LANG_CHINESE;
}

// Set first thing in WinMain, before its first box.
bool gEnglishTexts = false;
