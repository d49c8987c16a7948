// The working folder, the program file's own, and the applier path built from it.
#include "working_folder.h"

#include "long_directory.h"
#include "sim.h"

#include <gtest/gtest.h>

#include <new>

#include <string>

namespace {

class WorkingFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        sim::Reset();
        liveBefore_ = sim::LiveHeapBlocks();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim::LiveHeapBlocks(), liveBefore_) << "a text buffer was not freed";
    }

private:
    int liveBefore_ = 0;
};

struct FolderCase {
    std::u16string program;
    std::u16string folder;
    std::u16string applier;
};

// A program file's path of `length` characters, in a folder below C:\.
std::u16string ProgramOf(std::size_t length)
{
    return DirectoryOf(length - 13) + u"\\Mistvane.exe";
}

TEST_F(WorkingFolderTest, FolderIsTheProgramFilesWithItsBackslashAndTheApplierFollowsIt)
{
    // The buffer takes a name of 520 characters and its terminator.
    const std::u16string longest = ProgramOf(520);
    const std::u16string longestFolder = longest.substr(0, longest.size() - 12);
    const FolderCase cases[] = {
        {u"C:\\Tools\\Mistvane.exe", u"C:\\Tools\\", u"C:\\Tools\\Deriza.exe"},
        {u"C:\\Mistvane.exe", u"C:\\", u"C:\\Deriza.exe"},
        {u"D:\\Program Files\\Haze (x86)\\Mistvane.exe", u"D:\\Program Files\\Haze (x86)\\",
         u"D:\\Program Files\\Haze (x86)\\Deriza.exe"},
        {u"C:\\雾台 (测试)\\Mistvane.exe", u"C:\\雾台 (测试)\\", u"C:\\雾台 (测试)\\Deriza.exe"},
        {longest, longestFolder, longestFolder + u"Deriza.exe"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(sim::Narrow(c.program).substr(0, 40));
        sim::SetModuleFileName(Wide(c.program));
        // Wherever it was started from.
        sim::SetCurrentDirectory(L"E:\\Shortcut\\Start In");

        TextHolder folder;
        ASSERT_TRUE(GetWorkingFolder(folder));
        ASSERT_FALSE(folder.Empty());
        EXPECT_EQ(sim::Narrow(folder.Text()), sim::Narrow(c.folder));

        TextHolder path;
        ASSERT_EQ(BuildApplierPath(path), Answer::Yes);
        ASSERT_FALSE(path.Empty());
        EXPECT_EQ(sim::Narrow(path.Text()), sim::Narrow(c.applier));
    }
}

TEST_F(WorkingFolderTest, NoUsableFolderGivesFalseAndNull)
{
    struct Case {
        const char* name;
        void (*arrange)();
    };
    const Case cases[] = {
        // GetModuleFileNameW answers the buffer's size and leaves the name cut
        // off without a terminator, as Windows 2000 and XP do.
        {"program file's path of 521 characters",
         [] { sim::SetModuleFileName(Wide(ProgramOf(521))); }},
        {"program file's path of 600 characters",
         [] { sim::SetModuleFileName(Wide(ProgramOf(600))); }},
        {"GetModuleFileNameW fails", [] { sim::FailCall("GetModuleFileNameW"); }},
        {"a name without a folder", [] { sim::SetModuleFileName(L"Mistvane.exe"); }},
        {"no memory for the folder", [] { sim::FailAllocation(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder holds a text before, which the failure must not leave.
        sim::Reset();
        TextHolder folder;
        (void)folder.Allocate(1);
        c.arrange();
        EXPECT_FALSE(GetWorkingFolder(folder));
        EXPECT_TRUE(folder.Empty());

        sim::Reset();
        TextHolder path;
        (void)path.Allocate(1);
        c.arrange();
        EXPECT_EQ(BuildApplierPath(path), Answer::No);
        EXPECT_TRUE(path.Empty());
    }
}

TEST_F(WorkingFolderTest, NoMemoryForThePathFreesTheFolderAndEndsTheCaller)
{
    const int live = sim::LiveHeapBlocks();
    sim::FailAllocation(2);  // the folder is the first buffer, the path the second
    TextHolder path;
    EXPECT_EQ(BuildApplierPath(path), Answer::OutOfMemory);
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(sim::LiveHeapBlocks(), live);
}

TEST_F(WorkingFolderTest, ThePathFollowsTheProgramFileAndNotTheCurrentDirectory)
{
    sim::SetModuleFileName(L"E:\\Haze\\Mistvane.exe");
    for (LPCWSTR directory : {L"C:\\Tools", L"E:\\Shortcut\\Start In", L"E:\\Haze"}) {
        SCOPED_TRACE(sim::Narrow(directory));
        sim::SetCurrentDirectory(directory);
        TextHolder path;
        ASSERT_EQ(BuildApplierPath(path), Answer::Yes);
        EXPECT_EQ(sim::Narrow(path.Text()), "E:\\Haze\\Deriza.exe");
    }
}

}  // namespace
