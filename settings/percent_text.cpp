#include "percent_text.h"

#include "policy_state.h"
#include "store.h"
#include "target_names.h"

namespace {

// "100%" and its terminator take 5; one unit to spare.
constexpr std::size_t kPercentTextUnits = 6;

}  // namespace

bool PercentText::Allocate()
{
    text_ = buffer_.Allocate(kPercentTextUnits);
    return text_ != nullptr;
}

bool PercentText::Store(LPCWSTR valueName, OpacityPercent percent)
{
    // Policy's percentage is never written: the user's own stays for the day
    // the policy is withdrawn.
    if (PolicySets(valueName))
        return false;
    (void)wsprintfW(text_, L"%d", static_cast<int>(percent));
    return WriteStoredText(Hive::User, kSettingsKey, valueName, text_);
}

void PercentText::Show(HWND control, OpacityPercent percent)
{
    (void)wsprintfW(text_, L"%d%%", static_cast<int>(percent));
    (void)SetWindowTextW(control, text_);
}
