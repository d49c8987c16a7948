#include "policy_run_list.h"

#include "entry_readings.h"
#include "store.h"
#include "target_names.h"

namespace {

// The policy editor numbers its entries from 1; a longer name is none of its.
constexpr DWORD kNameUnits = 16;

constexpr Hive kListHives[] = {Hive::Machine, Hive::User};

// The shell starts every string entry, and expandable ones with their
// environment strings expanded, which the readings do too.
Answer ListNamesFile(Hive hive, LPCWSTR applierPath)
{
    WCHAR name[kNameUnits];
    for (DWORD index = 0;; ++index) {
        const ListedValue listed =
            ListStoredValue(hive, kPolicyRunKey, index, name, kNameUnits);
        if (listed == ListedValue::End)
            return Answer::No;
        TextHolder entry;
        if (listed == ListedValue::Skipped ||
            ReadStoredValue(hive, kPolicyRunKey, name, TextTypes::StringOrExpandable, entry) !=
                StoredValue::Text)
            continue;
        const Answer named = EntryNamesFile(entry.Text(), applierPath);
        if (named != Answer::No)
            return named;
    }
}

}  // namespace

Answer PolicyRunListNamesFile(LPCWSTR applierPath)
{
    for (const Hive hive : kListHives) {
        const Answer named = ListNamesFile(hive, applierPath);
        if (named != Answer::No)
            return named;
    }
    return Answer::No;
}
