// The shared conformance cases, run against the stand-in.
#include "conformance.h"

#include "sim.h"

#include <gtest/gtest.h>

void ReportCheck(bool ok, const char* file, int line, const std::string& message)
{
    if (!ok)
        ADD_FAILURE_AT(file, line) << message;
}

class Conformance : public testing::Test {
protected:
    // The system as the cases find it under Wine: the program is conformance.exe,
    // and the system's folder is there.
    void SetUp() override
    {
        sim::Reset();
        sim::SetModuleFileName(L"C:\\Tools\\conformance.exe");
        sim::AddFolder(L"C:\\WINDOWS");
    }
    void TearDown() override { EXPECT_EQ(sim::OpenKeyCount(), 0) << "a key handle was left open"; }
};

TEST_F(Conformance, Judgements)
{
    RunJudgementConformance();
}

TEST_F(Conformance, EveryPercentTextOfOneToThreeDigits)
{
    RunPercentTextRangeConformance();
}

TEST_F(Conformance, Store)
{
    RunStoreConformance();
}

TEST_F(Conformance, SettingReadings)
{
    RunSettingReadingConformance();
}

TEST_F(Conformance, Opacity)
{
    RunOpacityConformance();
}

TEST_F(Conformance, WindowsAndControls)
{
    RunWindowConformance();
}

TEST_F(Conformance, NamedObjects)
{
    RunNamedObjectConformance();
}
