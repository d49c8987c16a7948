// The working folder and the applier path built from it.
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
        liveBefore_ = sim::LiveArrayAllocations();
    }
    void TearDown() override
    {
        EXPECT_EQ(sim::LiveArrayAllocations(), liveBefore_) << "a text buffer was not freed";
    }

private:
    int liveBefore_ = 0;
};

struct FolderCase {
    std::u16string directory;
    std::u16string folder;
    std::u16string applier;
};

TEST_F(WorkingFolderTest, FolderEndsInOneBackslashAndTheApplierFollowsIt)
{
    const std::u16string longest = DirectoryOf(519);
    const FolderCase cases[] = {
        {u"C:\\Tools", u"C:\\Tools\\", u"C:\\Tools\\Deriza.exe"},
        {u"C:\\", u"C:\\", u"C:\\Deriza.exe"},
        {u"D:\\Program Files\\Haze", u"D:\\Program Files\\Haze\\",
         u"D:\\Program Files\\Haze\\Deriza.exe"},
        {longest, longest + u"\\", longest + u"\\Deriza.exe"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(sim::Narrow(c.directory).substr(0, 40));
        sim::SetCurrentDirectory(Wide(c.directory));

        TextHolder folder;
        ASSERT_TRUE(GetWorkingFolder(folder));
        ASSERT_FALSE(folder.Empty());
        EXPECT_EQ(sim::Narrow(folder.Text()), sim::Narrow(c.folder));

        TextHolder path;
        ASSERT_TRUE(BuildApplierPath(path));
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
        // GetCurrentDirectoryW answers the size it needs and copies nothing.
        {"directory of 520 characters",
         [] { sim::SetCurrentDirectory(Wide(DirectoryOf(520))); }},
        {"directory of 600 characters",
         [] { sim::SetCurrentDirectory(Wide(DirectoryOf(600))); }},
        {"GetCurrentDirectoryW fails", [] { sim::FailCall("GetCurrentDirectoryW"); }},
        {"no memory for the folder", [] { sim::FailAllocation(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool (*make)(TextHolder&) : {GetWorkingFolder, BuildApplierPath}) {
            // The holder holds a text before, which the failure must not leave.
            sim::Reset();
            TextHolder text;
            (void)text.Allocate(1);
            c.arrange();
            EXPECT_FALSE(make(text));
            EXPECT_TRUE(text.Empty());
        }
    }
}

TEST_F(WorkingFolderTest, NoMemoryForThePathFreesTheFolderAndEndsTheCaller)
{
    const int live = sim::LiveArrayAllocations();
    sim::FailAllocation(2);  // the folder is the first buffer, the path the second
    TextHolder path;
    EXPECT_THROW(BuildApplierPath(path), std::bad_alloc);
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(sim::LiveArrayAllocations(), live);
}

TEST_F(WorkingFolderTest, ThePathFollowsTheDirectoryOfTheMoment)
{
    sim::SetCurrentDirectory(L"C:\\Tools");
    TextHolder first;
    ASSERT_TRUE(BuildApplierPath(first));
    sim::SetCurrentDirectory(L"E:\\Shortcut\\Start In");
    TextHolder second;
    ASSERT_TRUE(BuildApplierPath(second));
    EXPECT_EQ(sim::Narrow(first.Text()), "C:\\Tools\\Deriza.exe");
    EXPECT_EQ(sim::Narrow(second.Text()), "E:\\Shortcut\\Start In\\Deriza.exe");
}

}  // namespace
