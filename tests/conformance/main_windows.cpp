// The conformance cases as a console program for Wine: prints each failure and
// a closing count, and exits with the number of failures.
#include "conformance.h"
#include "system_version.h"
#include "window_change.h"

#include <cstdio>

namespace {
int gPassed = 0;
int gFailed = 0;
}  // namespace

void ReportCheck(bool ok, const char* file, int line, const std::string& message)
{
    if (ok) {
        ++gPassed;
        return;
    }
    ++gFailed;
    std::printf("%s:%d: FAILED: %s\n", file, line, message.c_str());
}

int main()
{
    // As the programs' entry starts them.
    gSystemVersion = CaptureSystemVersion();
    StartWindowChanges();
    RunJudgementConformance();
    RunPercentTextRangeConformance();
    RunStoreConformance();
    RunSettingReadingConformance();
    RunOpacityConformance();
    RunWindowConformance();
    RunNamedObjectConformance();
    std::printf("conformance: %d passed, %d failed\n", gPassed, gFailed);
    std::fflush(stdout);
    return gFailed;
}
