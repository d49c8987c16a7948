// Shared set-up of the applier's host tests: a fresh stand-in, the process-wide
// values of a new run, and the shell windows left transparent by an earlier run.
#pragma once

#include "applier.h"
#include "general_opacity.h"
#include "store.h"
#include "system_version.h"
#include "target_names.h"

#include "sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The all-windows pass's EnumWindows callback, which no header of the applier
// declares: always TRUE; called with 0 outside a pass, every window's class asked.
BOOL CALLBACK GeneralEnumProc(HWND hwnd, LPARAM parameter);

namespace applier_test {

// The alpha of a window that an earlier setting left transparent. No percent
// that the applier is given in these tests yields it.
constexpr BYTE kLeftoverAlpha = 100;

class ApplierTest : public testing::Test {
protected:
    void SetUp() override { StartFresh(); }
    void TearDown() override { CheckWhatTheCaseLeft(); }

    // The case starts again on a fresh system, once what it left is checked as
    // at TearDown.
    void Renew()
    {
        CheckWhatTheCaseLeft();
        StartFresh();
    }

    // The process-wide values as a new process on this system finds them.
    static void StartProcess(DWORD major, DWORD minor)
    {
        sim::SetVersion(major, minor);
        gSystemVersion = CaptureSystemVersion();
        SuccessCount = 0;
        generalRate = 100;
        generalPercent = 100;
        sim::ClearCallLog();
    }

    static void Store(LPCWSTR name, LPCWSTR text)
    {
        if (text != nullptr)
            sim::SetString(HKEY_CURRENT_USER, kSettingsKey, name, text);
    }

    // Everything switched on: the taskbar at 70, the start menu at 75, and a
    // single pass of the all-windows opacity at 40. A case stores what it
    // wants otherwise afterwards.
    static void StoreEverythingOn()
    {
        Store(L"Taskbar_Enable", L"True");
        Store(L"Taskbar_Percents", L"70");
        Store(L"StartMenu_Enable", L"True");
        Store(L"StartMenu_Percents", L"75");
        Store(L"General_Enable", L"True");
        Store(L"General_Rate", L"0");
        Store(L"General_Percents", L"40");
    }

    // A repeating pass ends only from outside (sim::ThrowOnSleep); the process
    // would then end with the count it had.
    static int RunDeriza()
    {
        try {
            return WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT);
        } catch (const sim::EndedFromOutside&) {
            return SuccessCount;
        }
    }

    // The taskbar's stored target alone: true only when it was applied.
    static bool ApplyTaskbarTarget()
    {
        HWND window = nullptr;
        OpacityPercent percent = 0;
        return ApplyTarget(kTaskbarNames, &window, &percent) == TargetOutcome::Applied;
    }

    // False also for a repeating pass, which ends only from outside.
    static bool RunGeneral()
    {
        try {
            return ApplyGeneralOpacity(kSettingsKey, L"General_Enable", L"General_Percents",
                                       L"General_Rate");
        } catch (const sim::EndedFromOutside&) {
            return false;
        }
    }

    // A top-level window left layered at kLeftoverAlpha by an earlier setting.
    static HWND CreateLeftover(LPCWSTR className)
    {
        const HWND hwnd = sim::CreateTopLevel(className, WS_EX_TOOLWINDOW | WS_EX_LAYERED);
        (void)SetLayeredWindowAttributes(hwnd, 0, kLeftoverAlpha, LWA_ALPHA);
        return hwnd;
    }

public:  // also for the cases' hooks, which are plain functions
    // "untouched" (still as CreateLeftover left it), "opaque" (the layered
    // style removed) or "alpha N".
    static std::string Look(HWND hwnd)
    {
        BYTE alpha = 0;
        if (!sim::LayeredAlpha(hwnd, &alpha))
            return "opaque";
        if (alpha == kLeftoverAlpha && sim::LayeredCalls(hwnd) == 1)
            return "untouched";
        return "alpha " + std::to_string(alpha);
    }

    static int CountCalls(const std::string& name)
    {
        int count = 0;
        for (const std::string& call : sim::CallLog())
            count += call == name;
        return count;
    }

protected:
    static std::vector<std::string> RegistryCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : sim::CallLog()) {
            if (call.compare(0, 3, "Reg") == 0)
                calls.push_back(call);
        }
        return calls;
    }

private:
    void StartFresh()
    {
        sim::Reset();
        StartProcess(5, 1);
        liveBlocks = sim::LiveHeapBlocks();
    }

    // No key handle left open, no text left, nothing written to the store.
    void CheckWhatTheCaseLeft()
    {
        EXPECT_EQ(sim::OpenKeyCount(), 0) << "a key handle was left open";
        EXPECT_EQ(sim::LiveHeapBlocks(), liveBlocks) << "a text was not freed";
        for (const std::string& call : sim::CallLog()) {
            EXPECT_TRUE(call != "RegCreateKeyExW" && call != "RegSetValueExW" &&
                        call != "RegDeleteValueW")
                << "the applier wrote to the store: " << call;
        }
    }

    int liveBlocks = 0;
};

}  // namespace applier_test
