// Cost of one slider commit on the UI thread: the stored value's write and the
// label's text, as each step of a drag does it. On the host, against the stand-in.
#include "control_handles.h"
#include "loading.h"
#include "resource.h"
#include "settings_state.h"

#include "sim.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

INT_PTR CALLBACK BenchDialogProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    gControls.IDC_TASKBAR_ENABLE = GetDlgItem(dialog, IDC_TASKBAR_ENABLE);
    gControls.IDC_TASKBAR_LABEL = GetDlgItem(dialog, IDC_TASKBAR_LABEL);
    gControls.IDC_TASKBAR_SLIDER = GetDlgItem(dialog, IDC_TASKBAR_SLIDER);
    gControls.IDC_TASKBAR_PERCENT = GetDlgItem(dialog, IDC_TASKBAR_PERCENT);
    return TRUE;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    sim::Reset();
    sim::RegisterDialogTemplate(
        IDD_MAIN, {{IDC_TASKBAR_ENABLE, u"Button", u"", 0x50010003},
                   {IDC_TASKBAR_LABEL, u"Static", u"", 0x50020000},
                   {IDC_TASKBAR_SLIDER, u"msctls_trackbar32", u"", 0x50010018},
                   {IDC_TASKBAR_PERCENT, u"Static", u"?%", 0x50020000}});
    const HWND dialog =
        CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MAIN), nullptr, BenchDialogProc, 0);
    if (dialog == nullptr || !LoadSettingsIntoDialog())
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
                (void)SendMessageW(gControls.IDC_TASKBAR_SLIDER, TBM_SETPOS, TRUE, i % 101);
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
