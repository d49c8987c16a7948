#include "product_record.h"

#include "build_version.h"
#include "store.h"
#include "target_names.h"
#include "working_folder.h"

namespace {

const WCHAR kBuildVersion[] = L"" HAZE_VERSION_TEXT;

}  // namespace

void WriteProductRecord()
{
    // Failed writes are left alone: a limited user may not write the
    // machine-wide hive and still gets the dialog.
    TextHolder folder;
    if (GetWorkingFolder(folder)) {
        (void)WriteStoredText(Hive::Machine, kMakerKey, kProductId, folder.Text());
        folder.Release();
    }
    (void)WriteStoredText(Hive::Machine, kSettingsKey, kProductIdValue, kProductId);
    (void)WriteStoredText(Hive::Machine, kSettingsKey, kBuildVersionValue, kBuildVersion);
}
