// Deriza's operations with each registry call and each allocation failed in
// turn: nothing is left open, nothing is written, and the count of successes
// holds only the windows that really changed.
#include "applier_test.h"

#include "fault_sweep.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using applier_test::ApplierTest;
using fault_sweep::Attempt;

class ApplierFaultSweep : public ApplierTest {
protected:
    // The shell's windows and two windows of other programs, all left
    // transparent by an earlier setting, and a store that switches all on.
    void PrepareDesktop()
    {
        sim::Reset();
        windows_ = {CreateLeftover(L"Shell_TrayWnd"), CreateLeftover(L"DV2ControlHost"),
                    CreateLeftover(L"Progman"), CreateLeftover(L"Notepad"),
                    CreateLeftover(L"CabinetWClass")};
        StoreEverythingOn();
        StartProcess(5, 1);
        // A rate that could not be read leaves the pause of one second and an
        // endless cycle; the first pause ends it.
        sim::ThrowOnSleep(1);
    }

    int ChangedWindows() const
    {
        int changed = 0;
        for (const HWND hwnd : windows_)
            changed += Look(hwnd) != "untouched";
        return changed;
    }

    std::string Looks() const
    {
        std::string looks;
        for (const HWND hwnd : windows_)
            looks += Look(hwnd) + "; ";
        return looks;
    }

    // The all-windows pass counts itself only when it ended after its single pass.
    static bool GeneralPassEnded()
    {
        return CountCalls("EnumWindows") == 1 && sim::Sleeps().empty();
    }

    // A policy key that cannot be opened sets nothing: the user's values decide
    // as though no policy were there.
    static bool OnlyPolicyRefused(const Attempt& a)
    {
        return a.fault.kind == fault_sweep::Kind::Registry &&
               sim::RefusedKey().rfind("Software\\Policies\\", 0) == 0;
    }

    static void ExpectNothingWritten()
    {
        for (const std::string& call : sim::CallLog()) {
            EXPECT_TRUE(call != "RegCreateKeyExW" && call != "RegSetValueExW" &&
                        call != "RegDeleteValueW")
                << "the applier wrote to the store: " << call;
        }
    }

    std::vector<HWND> windows_;
};

TEST_F(ApplierFaultSweep, EachFailedCallCountsOnlyWhatSucceeded)
{
    const struct {
        const char* operation;
        std::function<int()> run;
        std::function<void(const Attempt&)> check;
    } operations[] = {
        {"ApplyTarget of the taskbar", [] { return ApplyTaskbarTarget(); },
         // Every call of the target is a read of its switch or its percent; a read
         // of the user's value that fails leaves the target alone.
         [this](const Attempt& a) {
             const bool spoilt = a.met && !OnlyPolicyRefused(a);
             EXPECT_EQ(a.result, spoilt ? 0 : 1);
             EXPECT_EQ(Looks(), std::string(spoilt ? "untouched" : "alpha 179") +
                                    "; untouched; untouched; untouched; untouched; ");
         }},
        {"ApplyGeneralOpacity with rate 0", [] { return RunGeneral(); },
         [this](const Attempt& a) {
             EXPECT_EQ(a.result, a.met && !OnlyPolicyRefused(a) ? 0 : 1);
             EXPECT_EQ(SuccessCount, ChangedWindows()) << Looks();
             if (!a.met) {
                 EXPECT_EQ(Looks(), "untouched; untouched; untouched; alpha 102; alpha 102; ");
             }
         }},
        {"WinMain", [] { return RunDeriza(); },
         [this](const Attempt& a) {
             EXPECT_EQ(a.result, ChangedWindows() + (GeneralPassEnded() ? 1 : 0)) << Looks();
             if (!a.met) {
                 EXPECT_EQ(a.result, 5);
                 EXPECT_EQ(Looks(), "alpha 179; alpha 192; untouched; alpha 102; alpha 102; ");
             }
         }},
    };
    for (const auto& o : operations) {
        fault_sweep::Sweep(o.operation, [this] { PrepareDesktop(); }, o.run,
                           [&](const Attempt& a) {
                               ExpectNothingWritten();
                               o.check(a);
                           });
    }
}

}  // namespace
