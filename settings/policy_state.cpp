#include "policy_state.h"

#include "stored_settings.h"
#include "target_names.h"

bool gAutoStartByPolicy = false;

namespace {

struct PolicyValue {
    bool set;
    BYTE value;  // a percentage, or 1 and 0 for a switch
};

PolicyValue gPolicy[kPolicySettingCount] = {};

// Null for a name that no policy sets.
const PolicyValue* Find(LPCWSTR valueName)
{
    for (int i = 0; i < kPolicySettingCount; ++i) {
        if (SameTextIgnoringCase(kPolicySettings[i].valueName, valueName))
            return &gPolicy[i];
    }
    return nullptr;
}

}  // namespace

void ReadPolicyState(TextHolder& text)
{
    for (int i = 0; i < kPolicySettingCount; ++i) {
        PolicyValue& policy = gPolicy[i];
        if (kPolicySettings[i].kind == SettingKind::Switch) {
            bool on = false;
            policy.set = ReadPolicySwitch(kPolicySettings[i].valueName, text, &on);
            policy.value = on ? 1 : 0;
        } else {
            policy.value = 0;
            policy.set = ReadPolicyPercent(kPolicySettings[i].valueName, text, &policy.value);
        }
    }
}

bool PolicySets(LPCWSTR valueName)
{
    const PolicyValue* policy = Find(valueName);
    return policy != nullptr && policy->set;
}

void TakePolicySwitch(LPCWSTR valueName, std::uint8_t& flag)
{
    const PolicyValue* policy = Find(valueName);
    if (policy != nullptr && policy->set)
        flag = policy->value;
}

void TakePolicyPercent(LPCWSTR valueName, std::atomic<std::uint8_t>& percent)
{
    const PolicyValue* policy = Find(valueName);
    if (policy != nullptr && policy->set)
        percent.store(policy->value, std::memory_order_relaxed);
}

bool AnyPolicySet()
{
    for (const PolicyValue& policy : gPolicy) {
        if (policy.set)
            return true;
    }
    return false;
}
