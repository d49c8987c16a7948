// KERNEL32's language of the user: the user-interface language, which
// Windows 2000 and later answer and the programs look up at run time, and the
// user's default language, which every Windows answers.
#include "state.h"

#include <string>

using namespace sim::detail;

namespace {

LANGID WINAPI GetUserDefaultUILanguage()
{
    (void)Enter("GetUserDefaultUILanguage");
    const LockedState state;
    return state->uiLanguage;
}

}  // namespace

LANGID WINAPI GetUserDefaultLangID()
{
    (void)Enter("GetUserDefaultLangID");
    const LockedState state;
    return state->userLanguage;
}

namespace sim::detail {

FARPROC Kernel32Procedure(LPCSTR procName)
{
    const LockedState state;
    if (std::string(procName) == "GetUserDefaultUILanguage" && !state->uiLanguageHidden)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetUserDefaultUILanguage));
    return nullptr;
}

}  // namespace sim::detail

namespace sim {

void SetLanguages(LANGID uiLanguage, LANGID userLanguage)
{
    const LockedState state;
    state->uiLanguage = uiLanguage;
    state->userLanguage = userLanguage;
}

void HideUiLanguage()
{
    const LockedState state;
    state->uiLanguageHidden = true;
}

}  // namespace sim
