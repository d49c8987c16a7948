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
    void SetUp() override { sim::Reset(); }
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

TEST_F(Conformance, Opacity)
{
    RunOpacityConformance();
}

TEST_F(Conformance, WindowsAndControls)
{
    RunWindowConformance();
}
