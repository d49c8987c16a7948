// Store cases that need the stand-in: injected faults and the fixed call order.
#include "registry.h"
#include "store.h"

#include "sim.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const WCHAR kKey[] = L"Software\\Test\\";

class StoreTest : public testing::Test {
protected:
    void SetUp() override { sim::Reset(); }
    void TearDown() override
    {
        EXPECT_EQ(sim::OpenKeyCount(), 0) << "a key handle was left open";
        EXPECT_EQ(sim::MalformedWrites(), std::vector<std::string>())
            << "a value was written that is not REG_SZ text with one terminator";
    }
};

std::vector<std::string> Calls(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

TEST_F(StoreTest, ReadOpensTheKeyTwiceAndClosesBoth)
{
    sim::SetString(HKEY_CURRENT_USER, kKey, L"V", L"70");
    sim::ClearCallLog();
    TextHolder holder;
    ASSERT_TRUE(ReadStoredText(Hive::User, kKey, L"V", holder));
    EXPECT_EQ(sim::CallLog(), Calls({"RegOpenKeyExW", "RegQueryValueExW", "RegCloseKey",
                                     "RegOpenKeyExW", "RegQueryValueExW", "RegCloseKey"}));
}

TEST_F(StoreTest, LongValueIsQueriedAgainIntoASecondBuffer)
{
    sim::SetString(HKEY_CURRENT_USER, kKey, L"V", L"0123456789012345678901234567890123456789");
    sim::ClearCallLog();
    TextHolder holder;
    DWORD size = 0;
    ASSERT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, L"V", &size, holder, nullptr), RegStatus::Success);
    EXPECT_EQ(size, 82u);
    EXPECT_EQ(sim::CallLog(),
              Calls({"RegOpenKeyExW", "RegQueryValueExW", "RegQueryValueExW", "RegCloseKey"}));
}

TEST_F(StoreTest, ReadWithSizeGivenInCharacters)
{
    sim::SetString(HKEY_CURRENT_USER, kKey, L"V", L"abc");
    TextHolder holder;
    DWORD size = 3;  // 8 bytes: exactly the value
    ASSERT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, L"V", &size, holder, nullptr), RegStatus::Success);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(sim::Narrow(holder.Text()), "abc");
}

TEST_F(StoreTest, AllocationFailureDuringReadAnswers255WithEmptyHolder)
{
    sim::SetString(HKEY_CURRENT_USER, kKey, L"V", L"0123456789012345678901234567890123456789");
    for (int nth : {1, 2}) {  // the first buffer, then the second
        SCOPED_TRACE(nth);
        TextHolder holder;
        ASSERT_NE(holder.Allocate(1), nullptr);
        DWORD size = 0;
        sim::FailAllocation(nth);
        EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, L"V", &size, holder, nullptr),
                  RegStatus::OutOfMemory);
        EXPECT_TRUE(holder.Empty());
        EXPECT_EQ(sim::OpenKeyCount(), 0);
    }
    sim::FailAllocation(1);
    TextHolder holder;
    EXPECT_FALSE(ReadStoredText(Hive::User, kKey, L"V", holder));
    EXPECT_TRUE(holder.Empty());
}

TEST_F(StoreTest, FailedQueryClosesTheKey)
{
    sim::SetString(HKEY_CURRENT_USER, kKey, L"V", L"70");
    sim::FailCall("RegQueryValueExW");
    TextHolder holder;
    DWORD size = 0;
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, L"V", &size, holder, nullptr), RegStatus::ReadFailed);
    EXPECT_EQ(RegProbeValue(HKEY_CURRENT_USER, kKey, L"V"), RegStatus::ValueAbsent);
    EXPECT_TRUE(holder.Empty());
}

TEST_F(StoreTest, SecondQueryFailingIsAReadFailure)
{
    sim::SetString(HKEY_CURRENT_USER, kKey, L"V", L"0123456789012345678901234567890123456789");
    sim::FailCall("RegQueryValueExW", 1);
    TextHolder holder;
    DWORD size = 0;
    EXPECT_EQ(RegReadString(HKEY_CURRENT_USER, kKey, L"V", &size, holder, nullptr), RegStatus::ReadFailed);
    EXPECT_TRUE(holder.Empty());
}

TEST_F(StoreTest, RefusedHiveFailsWritesAndRemovalsAndKeepsTheValue)
{
    sim::SetString(HKEY_LOCAL_MACHINE, kKey, L"V", L"old");
    sim::RefuseWrites(HKEY_LOCAL_MACHINE);
    DWORD size = 0;
    EXPECT_EQ(RegWriteString(HKEY_LOCAL_MACHINE, kKey, L"V", &size, L"new"), RegStatus::OpenFailed);
    EXPECT_FALSE(WriteStoredText(Hive::Machine, kKey, L"V", L"new"));
    EXPECT_EQ(RegRemoveValue(HKEY_LOCAL_MACHINE, kKey, L"V"), RegStatus::OpenFailed);
    EXPECT_FALSE(RemoveStoredValue(Hive::Machine, kKey, L"V"));
    std::u16string text;
    ASSERT_TRUE(sim::GetString(HKEY_LOCAL_MACHINE, kKey, L"V", &text));
    EXPECT_EQ(sim::Narrow(text), "old");
    // The user's own hive is still writable.
    EXPECT_TRUE(WriteStoredText(Hive::User, kKey, L"V", L"new"));
}

TEST_F(StoreTest, SetValueFailingAnswers5AndClosesTheKey)
{
    sim::FailCall("RegSetValueExW");
    DWORD size = 0;
    EXPECT_EQ(RegWriteString(HKEY_CURRENT_USER, kKey, L"V", &size, L"x"), RegStatus::WriteFailed);
    EXPECT_EQ(sim::CallLog(), Calls({"RegCreateKeyExW", "RegSetValueExW", "RegCloseKey"}));
}

TEST_F(StoreTest, HiveFlagAnyNonzeroByteIsMachine)
{
    EXPECT_TRUE(WriteStoredText(static_cast<Hive>(7), kKey, L"V", L"m"));
    EXPECT_TRUE(sim::GetValue(HKEY_LOCAL_MACHINE, kKey, L"V", nullptr, nullptr));
    EXPECT_FALSE(sim::GetValue(HKEY_CURRENT_USER, kKey, L"V", nullptr, nullptr));
}

}  // namespace
