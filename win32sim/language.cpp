// KERNEL32's language of the user: the user-interface language, which
// Windows 2000 and later answer and the programs look up at run time, and the
// user's default language, which every Windows answers.
#include "state.h"

#include <string>

using namespace sim::detail;

namespace {

// Not part of State: the languages are read during static initialisation,
// and Reset puts them back through ResetLanguages.
struct Languages {
    LANGID ui = 0x0804;    // Chinese (PRC)
    LANGID user = 0x0804;
    bool uiHidden = false;
};

Languages& GetLanguages()
{
    static Languages languages;
    return languages;
}

LANGID WINAPI GetUserDefaultUILanguage()
{
    (void)Enter("GetUserDefaultUILanguage");
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return GetLanguages().ui;
}

}  // namespace

LANGID WINAPI GetUserDefaultLangID()
{
    (void)Enter("GetUserDefaultLangID");
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return GetLanguages().user;
}

namespace sim::detail {

FARPROC Kernel32Procedure(LPCSTR procName)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    if (std::string(procName) == "GetUserDefaultUILanguage" && !GetLanguages().uiHidden)
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&GetUserDefaultUILanguage));
    return nullptr;
}

void ResetLanguages()
{
    GetLanguages() = Languages();
}

}  // namespace sim::detail

namespace sim {

void SetLanguages(LANGID uiLanguage, LANGID userLanguage)
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    GetLanguages().ui = uiLanguage;
    GetLanguages().user = userLanguage;
}

void HideUiLanguage()
{
    State& state = GetState();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    GetLanguages().uiHidden = true;
}

}  // namespace sim
