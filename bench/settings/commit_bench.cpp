// Cost of one slider commit on the UI thread: the stored value's write and the
// label's text, as each step of a drag does it. On the host, against the stand-in.
#include "control_handles.h"
#include "main_dialog.h"
#include "resource.h"
#include "settings_dialog.h"
#include "settings_state.h"
#include "system_version.h"

#include "sim.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    sim::Reset();
    gSystemVersion = SystemVersion{5, 1};
    RegisterMainDialog();
    // The program's own dialog, whose initialisation looks up the controls and
    // loads the settings; a failure there shows its error box.
    const HWND dialog =
        CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), nullptr, SettingsDialogProc, 0);
    if (dialog == nullptr || !sim::MessageBoxes().empty())
        return 1;

    constexpr int kBatches = 41;
    constexpr int kCommits = 2000;
    for (int i = 0; i < 5 * kCommits; ++i)  // warm the store's tree and the caches
        (void)CommitTaskbarPercent(true);
    for (const bool realTime : {false, true}) {
        gSettings.realTimeEnabled = realTime ? 1 : 0;
        std::vector<double> perCommit;
        for (int batch = 0; batch < kBatches; ++batch) {
            sim::ClearCallLog();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kCommits; ++i) {
                (void)SendMessageW(gControls.taskbarSlider, TBM_SETPOS, TRUE, i % 101);
                (void)CommitTaskbarPercent(true);
            }
            const std::chrono::duration<double, std::micro> spent =
                std::chrono::steady_clock::now() - start;
            perCommit.push_back(spent.count() / kCommits);
        }
        gSettings.taskbarPending = 0;
        std::printf("commit (host stand-in, real-time %s): median %.2f us, best %.2f us "
                    "over %d batches of %d\n",
                    realTime ? "on " : "off", Median(perCommit),
                    *std::min_element(perCommit.begin(), perCommit.end()), kBatches, kCommits);
    }
    return 0;
}
