// The loading: start values, the judgement of stored texts, their normal form,
// the legacy percent value, Windows 2000, and the autostart entry.
#include "dialog_fixture.h"

#include "autostart_entry.h"
#include "commands.h"
#include "long_directory.h"
#include "store.h"
#include "system_version.h"
#include "target_names.h"
#include "text.h"
#include "ui_language.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// A stored value: a string value unless another type is given, as a user
// may make it in Registry Editor.
struct Seed {
    LPCWSTR name;
    LPCWSTR text;
    DWORD type = REG_SZ;
};
using Seeds = std::vector<Seed>;

// A target's percentage in the record and on its slider, its text in the store
// afterwards and the text shown beside the slider.
struct PercentLoaded {
    int percent;
    const char* stored;
    const char* shown;
};

struct LoadingCase {
    int line;
    Seeds stored;
    PercentLoaded taskbar;
    PercentLoaded startMenu;
    bool taskbarOn;
    bool startMenuOn;
    bool realTimeOn;
};

const LoadingCase kLoadingCases[] = {
    {__LINE__, {},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Enable", L"true"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Enable", L"TRUE"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Enable", L"False"}},
     {70, "70", "70%"}, {75, "75", "75%"}, false, true, false},
    {__LINE__, {{L"Taskbar_Enable", L"0"}},
     {70, "70", "70%"}, {75, "75", "75%"}, false, true, false},
    {__LINE__, {{L"Taskbar_Enable", L"yes"}},
     {70, "70", "70%"}, {75, "75", "75%"}, false, true, false},
    {__LINE__, {{L"Taskbar_Enable", L""}},
     {70, "70", "70%"}, {75, "75", "75%"}, false, true, false},
    {__LINE__, {{L"StartMenu_Enable", L"TRUE"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"StartMenu_Enable", L"False"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, false, false},
    {__LINE__, {{L"StartMenu_Enable", L"yes"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, false, false},
    {__LINE__, {{L"RealTime_Enable", L"TRUE"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, true},
    {__LINE__, {{L"RealTime_Enable", L"true"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, true},
    {__LINE__, {{L"RealTime_Enable", L"1"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"0"}},
     {0, "0", "0%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"1"}},
     {1, "1", "1%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"100"}},
     {100, "100", "100%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"007"}},
     {7, "7", "7%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"101"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"abc"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L" 50"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"50%"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"StartMenu_Percents", L"007"}},
     {70, "70", "70%"}, {7, "7", "7%"}, true, true, false},
    {__LINE__, {{L"StartMenu_Percents", L"abc"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Percents", L"40"}},
     {40, "40", "40%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Percents", L"abc"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"abc"}, {L"Percents", L"40"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"55"}, {L"Percents", L"40"}},
     {55, "55", "55%"}, {75, "75", "75%"}, true, true, false},
    // A value of another type than a string value is there, and not
    // acceptable: its bytes are not taken as text.
    {__LINE__, {{L"Taskbar_Enable", L"True", REG_BINARY}},
     {70, "70", "70%"}, {75, "75", "75%"}, false, true, false},
    {__LINE__, {{L"StartMenu_Enable", L"True", REG_EXPAND_SZ}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, false, false},
    {__LINE__, {{L"RealTime_Enable", L"True", REG_MULTI_SZ}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"50", REG_DWORD}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"StartMenu_Percents", L"50", REG_BINARY}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Taskbar_Percents", L"50", REG_DWORD}, {L"Percents", L"40"}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__, {{L"Percents", L"40", REG_EXPAND_SZ}},
     {70, "70", "70%"}, {75, "75", "75%"}, true, true, false},
    {__LINE__,
     {{L"Taskbar_Enable", L"False"}, {L"Taskbar_Percents", L"020"},
      {L"StartMenu_Enable", L"TRUE"}, {L"StartMenu_Percents", L"90"},
      {L"RealTime_Enable", L"True"}},
     {20, "20", "20%"}, {90, "90", "90%"}, false, true, true},
};

// The loading runs at the dialog's opening, so each case seeds the store and
// then opens the dialog itself.
class LoadingTest : public SettingsDialogTest {};

const char* SwitchText(bool on)
{
    return on ? "True" : "False";
}

TEST_F(LoadingTest, LoadingJudgesStoredTextsAndLeavesThemInNormalForm)
{
    for (const LoadingCase& c : kLoadingCases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line);
        ASSERT_TRUE(Reopen([&] {
            for (const Seed& seed : c.stored)
                sim::SetTyped(HKEY_CURRENT_USER, kSettingsKey, seed.name, seed.type, seed.text);
        }));

        EXPECT_EQ(Byte(gSettings.taskbarPercent), c.taskbar.percent);
        EXPECT_EQ(Byte(gSettings.startMenuPercent), c.startMenu.percent);
        EXPECT_EQ(gSettings.taskbarEnabled, c.taskbarOn ? 1 : 0);
        EXPECT_EQ(gSettings.startMenuEnabled, c.startMenuOn ? 1 : 0);
        EXPECT_EQ(gSettings.realTimeEnabled, c.realTimeOn ? 1 : 0);
        EXPECT_EQ(gSettings.autoStartEnabled, 0);
        EXPECT_EQ(Byte(gSettings.taskbarPending) + Byte(gSettings.startMenuPending), 0);

        EXPECT_EQ(Position(gControls.taskbarSlider), c.taskbar.percent);
        EXPECT_EQ(Position(gControls.startMenuSlider), c.startMenu.percent);
        EXPECT_EQ(Text(gControls.taskbarPercent), c.taskbar.shown);
        EXPECT_EQ(Text(gControls.startMenuPercent), c.startMenu.shown);
        EXPECT_EQ(Checked(gControls.taskbarEnable), c.taskbarOn);
        EXPECT_EQ(Checked(gControls.startMenuEnable), c.startMenuOn);
        EXPECT_EQ(Checked(gControls.realTimeEnable), c.realTimeOn);
        for (HWND control : {gControls.taskbarLabel, gControls.taskbarSlider,
                             gControls.taskbarPercent})
            EXPECT_EQ(Enabled(control), c.taskbarOn);
        for (HWND control : {gControls.startMenuLabel, gControls.startMenuSlider,
                             gControls.startMenuPercent})
            EXPECT_EQ(Enabled(control), c.startMenuOn);
        EXPECT_EQ(Enabled(gControls.applyNow), !c.realTimeOn);
        EXPECT_TRUE(Enabled(gControls.startMenuEnable));
        EXPECT_TRUE(Visible(gControls.startMenuSlider));
        EXPECT_FALSE(Visible(gControls.startMenuUnsupported));

        EXPECT_EQ(Stored(L"Taskbar_Enable"), SwitchText(c.taskbarOn));
        EXPECT_EQ(Stored(L"StartMenu_Enable"), SwitchText(c.startMenuOn));
        EXPECT_EQ(Stored(L"RealTime_Enable"), SwitchText(c.realTimeOn));
        EXPECT_EQ(Stored(L"Taskbar_Percents"), c.taskbar.stored);
        EXPECT_EQ(Stored(L"StartMenu_Percents"), c.startMenu.stored);
        EXPECT_EQ(Stored(L"Percents"), kAbsent);
        for (LPCWSTR name : {L"Taskbar_Enable", L"StartMenu_Enable", L"RealTime_Enable",
                             L"Taskbar_Percents", L"StartMenu_Percents"}) {
            DWORD type = REG_NONE;
            EXPECT_TRUE(sim::GetValue(HKEY_CURRENT_USER, kSettingsKey, name, &type, nullptr) &&
                        type == REG_SZ)
                << sim::Narrow(name) << " is not written anew as a string value";
        }

        // Loading persists and shows; it never applies.
        EXPECT_EQ(Alpha(taskbar_), -1);
        EXPECT_EQ(Alpha(startMenu_), -1);
        EXPECT_EQ(sim::LayeredCalls(taskbar_) + sim::LayeredCalls(startMenu_), 0);
    }
}

// The keeper's switch counts as on where it was never stored, and is written
// at every opening; Windows 2000 loads it alike.
TEST_F(LoadingTest, TheKeepersSwitchIsOnUnlessStoredOtherwise)
{
    const struct {
        LPCWSTR stored;  // nullptr: absent
        DWORD minor;
        bool on;
    } cases[] = {
        {nullptr, 1, true}, {L"True", 1, true}, {L"true", 1, true}, {L"TRUE", 1, true},
        {L"False", 1, false}, {L"1", 1, false}, {L"", 1, false}, {nullptr, 0, true},
        {L"False", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.stored == nullptr ? "absent" : sim::Narrow(c.stored))
                                        << " on 5." << c.minor);
        ASSERT_TRUE(Reopen([&] {
            gSystemVersion = SystemVersion{5, c.minor};
            if (c.stored != nullptr)
                Store(L"Keep_Enable", c.stored);
        }));
        EXPECT_EQ(gSettings.keepEnabled, c.on ? 1 : 0);
        EXPECT_EQ(Checked(gControls.keepEnable), c.on);
        // Nothing starts the applier at log-on: the box waits for the log-on box.
        EXPECT_FALSE(Enabled(gControls.keepEnable));
        EXPECT_EQ(Stored(L"Keep_Enable"), SwitchText(c.on));
    }
}

TEST_F(LoadingTest, LoadingLeavesThePendingFlagsAlone)
{
    gSettings.taskbarPending = 1;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Byte(gSettings.taskbarPending), 1);
    EXPECT_EQ(Byte(gSettings.startMenuPending), 0);
}

TEST_F(LoadingTest, WindowsTwoThousandHidesTheStartMenuAndKeepsItsPercentage)
{
    gSystemVersion = SystemVersion{5, 0};
    Store(L"StartMenu_Enable", L"True");
    Store(L"StartMenu_Percents", L"abc");
    Store(L"Taskbar_Percents", L"60");

    ASSERT_TRUE(Open());

    EXPECT_EQ(Byte(gSettings.startMenuPercent), 100);
    EXPECT_EQ(gSettings.startMenuEnabled, 0);
    EXPECT_EQ(Position(gControls.startMenuSlider), 100);
    EXPECT_EQ(Text(gControls.startMenuPercent), "100%");
    EXPECT_FALSE(Checked(gControls.startMenuEnable));
    EXPECT_FALSE(Enabled(gControls.startMenuEnable));
    for (HWND control : {gControls.startMenuLabel, gControls.startMenuSlider,
                         gControls.startMenuPercent}) {
        EXPECT_FALSE(Visible(control));
        EXPECT_FALSE(Enabled(control));
    }
    EXPECT_TRUE(Visible(gControls.startMenuUnsupported));
    EXPECT_TRUE(Visible(gControls.startMenuEnable));
    EXPECT_EQ(Stored(L"StartMenu_Enable"), "False");
    EXPECT_EQ(Stored(L"StartMenu_Percents"), "abc");

    // The taskbar and real-time mode load as on any other system.
    EXPECT_EQ(Byte(gSettings.taskbarPercent), 60);
    EXPECT_EQ(Text(gControls.taskbarPercent), "60%");
    EXPECT_EQ(Stored(L"RealTime_Enable"), "False");
    EXPECT_EQ(sim::LayeredCalls(taskbar_), 0);
}

TEST_F(LoadingTest, TheEnglishDialogLoadsAlikeAndTellsWindows2000InEnglish)
{
    gEnglishTexts = true;
    gSystemVersion = SystemVersion{5, 0};
    Store(L"Taskbar_Percents", L"60");

    ASSERT_TRUE(Open());

    EXPECT_EQ(Text(gControls.taskbarEnable), "&Taskbar");
    EXPECT_EQ(Text(gControls.taskbarLabel), "&Opacity");
    EXPECT_EQ(Text(gControls.taskbarPercent), "60%");
    EXPECT_EQ(Position(gControls.taskbarSlider), 60);
    EXPECT_EQ(Text(gControls.startMenuPercent), "100%");
    EXPECT_FALSE(Enabled(gControls.startMenuEnable));
    for (HWND control : {gControls.startMenuLabel, gControls.startMenuSlider,
                         gControls.startMenuPercent})
        EXPECT_FALSE(Visible(control));
    EXPECT_TRUE(Visible(gControls.startMenuUnsupported));
    EXPECT_EQ(Text(gControls.startMenuUnsupported), "Not available on Windows 2000");
    EXPECT_EQ(Stored(L"StartMenu_Enable"), "False");
}

TEST_F(LoadingTest, LegacyPercentIsNeverUsedForTheStartMenu)
{
    Store(L"StartMenu_Percents", L"abc");
    Store(L"Percents", L"40");
    ASSERT_TRUE(Open());
    EXPECT_EQ(Byte(gSettings.startMenuPercent), 75);
    EXPECT_EQ(Byte(gSettings.taskbarPercent), 40);
}

struct AutoStartCase {
    const char* what;
    bool folderAvailable;
    std::size_t directoryLength;  // 0: C:\Tools
    bool fileThere;
    LPCWSTR entryBefore;  // null: none
    std::string entryAfter;
    bool checked;
    bool enabled;
    LPCWSTR userEntryBefore = nullptr;  // this user's own entry; null: none
    std::string userEntryAfter = kAbsent;
    bool limited = false;  // the machine-wide hive refuses changes
    DWORD entryType = REG_SZ;  // of the machine-wide entry before
};

const std::string kQuotedApplier = "\"C:\\Tools\\Deriza.exe\"";
// Files that exist, of another install or chosen by hand.
const WCHAR kForeign[] = L"D:\\Other\\Deriza.exe";
const WCHAR kQuotedForeign[] = L"\"D:\\Other\\Deriza.exe\"";
// The 8.3 path of the applier beside the program.
const WCHAR kShortApplier[] = L"C:\\TOOLS~1\\DERIZA~1.EXE";
// The applier of another install, as a machine with two installs has it.
const WCHAR kOtherInstall[] = L"C:\\other\\Deriza.exe";
const WCHAR kOtherWithArgument[] = L"C:\\other\\Deriza.exe /quiet";
const WCHAR kOtherExpanding[] = L"%SystemDrive%\\other\\Deriza.exe";
const WCHAR kOtherAfterBlank[] = L" \"C:\\other\\Deriza.exe\"";
const WCHAR kOtherStrayQuote[] = L"\"C:\\other\\Deriza.exe\" /quiet\"";
// Looked for by the shell in its own folders.
const WCHAR kBareName[] = L"Deriza.exe";
// Another file for each user who logs on.
const WCHAR kInEachProfile[] = L"%USERPROFILE%\\Haze\\Deriza.exe";
// The first part names folders, D:\Haze and D:\Haze.exe, not files.
const WCHAR kFirstPartAFolder[] = L"D:\\Haze Old\\Deriza.exe";
// The shell starts it as D:\Other\Deriza.exe, which is there.
const WCHAR kForeignWithoutExtension[] = L"D:\\Other\\Deriza";
// A deployment on a share whose server is offline.
const WCHAR kOnOfflineShare[] = L"\"\\\\fileserver\\tools\\Haze Overdeck\\Deriza.exe\"";
// Gone, after blanks that the shell skips.
const WCHAR kGoneAfterBlanks[] = L"  D:\\Old\\Deriza.exe";
// A full path that may name another folder for each user.
const WCHAR kFullPathExpanding[] = L"D:\\Old\\%USERNAME%\\Deriza.exe";
// Relative to the current folder of drive D: of whoever starts it.
const WCHAR kDriveRelative[] = L"D:Deriza.exe";
// On drives of the machine below, none of which tells that a file is gone.
const WCHAR kOnNoDrive[] = L"Q:\\Tools\\Deriza.exe";
const WCHAR kOnNetworkDrive[] = L"N:\\Tools\\Deriza.exe";
const WCHAR kOnRemovableWithoutDisk[] = L"A:\\Deriza.exe";
const WCHAR kOnCd[] = L"R:\\Haze\\Deriza.exe";
const WCHAR kInAnotherProfile[] = L"C:\\Documents and Settings\\Other\\Haze\\Deriza.exe";

const AutoStartCase kAutoStartCases[] = {
    {"file missing, entry elsewhere", true, 0, false, L"D:\\Old\\Deriza.exe", kAbsent, false, false},
    {"file missing, no entry", true, 0, false, nullptr, kAbsent, false, false},
    {"file missing, entry for it", true, 0, false, L"\"C:\\Tools\\Deriza.exe\"", kAbsent, false,
     false},
    {"file there, entry elsewhere", true, 0, true, L"D:\\Old\\Deriza.exe", kQuotedApplier, true,
     true},
    {"file there, entry unquoted", true, 0, true, L"C:\\Tools\\Deriza.exe", kQuotedApplier, true,
     true},
    {"file there, entry in other letter case", true, 0, true, L"\"c:\\tools\\DERIZA.EXE\"",
     kQuotedApplier, true, true},
    {"file there, entry by its 8.3 path", true, 0, true, kShortApplier, kQuotedApplier, true, true},
    {"file there, entry quoted without its closing mark", true, 0, true,
     L"\"D:\\Old\\Deriza.exe", kQuotedApplier, true, true},
    // Names no file that could be judged: it stays, and counts as an entry.
    {"file there, entry empty", true, 0, true, L"", "", true, true},
    {"file there, no entry", true, 0, true, nullptr, kAbsent, false, true},
    {"file there, entry for another existing file", true, 0, true, kForeign,
     sim::Narrow(kForeign), true, true},
    {"file there, entry for another existing file, with arguments", true, 0, true,
     L"\"D:\\Other\\Deriza.exe\" /x", "\"D:\\Other\\Deriza.exe\" /x", true, true},
    {"file missing, entry for another existing file", true, 0, false, kQuotedForeign,
     sim::Narrow(kQuotedForeign), true, false},
    {"no working folder, entry elsewhere", false, 0, true, L"D:\\Old\\Deriza.exe",
     "D:\\Old\\Deriza.exe", true, false},
    {"no working folder, no entry", false, 0, true, nullptr, kAbsent, false, false},
    {"path of 259 characters, file there, entry elsewhere", true, kLongestStartableDirectory, true,
     L"D:\\Old\\Deriza.exe",
     "\"" + sim::Narrow(DirectoryOf(kLongestStartableDirectory)) + "\\Deriza.exe\"", true, true},
    {"path of 260 characters, file there, entry elsewhere", true, kLongestStartableDirectory + 1, true,
     L"D:\\Old\\Deriza.exe", kAbsent, false, false},
    // Another install's entry, in the forms that a shell reads as its file.
    {"file there, another install's entry with an argument", true, 0, true, kOtherWithArgument,
     sim::Narrow(kOtherWithArgument), true, true},
    {"file missing, another install's entry with an argument", true, 0, false, kOtherWithArgument,
     sim::Narrow(kOtherWithArgument), true, false},
    {"file there, another install's entry with environment strings", true, 0, true,
     kOtherExpanding, sim::Narrow(kOtherExpanding), true, true, nullptr, kAbsent, false,
     REG_EXPAND_SZ},
    {"file missing, another install's entry with environment strings", true, 0, false,
     kOtherExpanding, sim::Narrow(kOtherExpanding), true, false, nullptr, kAbsent, false,
     REG_EXPAND_SZ},
    {"file there, another install's entry after a blank", true, 0, true, kOtherAfterBlank,
     sim::Narrow(kOtherAfterBlank), true, true},
    {"file missing, another install's entry after a blank", true, 0, false, kOtherAfterBlank,
     sim::Narrow(kOtherAfterBlank), true, false},
    {"file there, another install's entry with a stray quotation mark", true, 0, true,
     kOtherStrayQuote, sim::Narrow(kOtherStrayQuote), true, true},
    // Whatever the shell finds by them, these are not the loading's to change.
    {"file there, a bare name", true, 0, true, kBareName, sim::Narrow(kBareName), true, true},
    {"file missing, a bare name", true, 0, false, kBareName, sim::Narrow(kBareName), true, false},
    {"file there, an entry in each user's profile", true, 0, true, kInEachProfile,
     sim::Narrow(kInEachProfile), true, true},
    {"file missing, an entry in each user's profile", true, 0, false, kInEachProfile,
     sim::Narrow(kInEachProfile), true, false},
    // The program's own entry in other forms.
    {"file there, own entry unquoted with an argument", true, 0, true,
     L"C:\\Tools\\Deriza.exe /quiet", kQuotedApplier, true, true},
    {"file missing, own entry unquoted with an argument", true, 0, false,
     L"C:\\Tools\\Deriza.exe /quiet", kAbsent, false, false},
    {"file there, own entry with environment strings", true, 0, true,
     L"%SystemDrive%\\Tools\\Deriza.exe", kQuotedApplier, true, true, nullptr, kAbsent, false,
     REG_EXPAND_SZ},
    {"file missing, own entry with environment strings", true, 0, false,
     L"%SystemDrive%\\Tools\\Deriza.exe", kAbsent, false, false, nullptr, kAbsent, false,
     REG_EXPAND_SZ},
    // A folder is not a file that could be started.
    {"file there, entry whose first part names a folder", true, 0, true, kFirstPartAFolder,
     kQuotedApplier, true, true},
    {"file missing, entry whose first part names a folder", true, 0, false, kFirstPartAFolder,
     kAbsent, false, false},
    // Each reading as the shell reads it: ".exe" added, leading blanks skipped.
    {"file there, another install's entry without its extension", true, 0, true,
     kForeignWithoutExtension, sim::Narrow(kForeignWithoutExtension), true, true},
    {"file there, a gone entry after blanks", true, 0, true, kGoneAfterBlanks, kQuotedApplier,
     true, true},
    {"file missing, a gone entry after blanks", true, 0, false, kGoneAfterBlanks, kAbsent, false,
     false},
    // Not surely gone: a full path with an environment string, a path relative
    // to a drive's current folder.
    {"file there, a full path with an environment string", true, 0, true, kFullPathExpanding,
     sim::Narrow(kFullPathExpanding), true, true, nullptr, kAbsent, false, REG_EXPAND_SZ},
    {"file there, a drive-relative entry", true, 0, true, kDriveRelative,
     sim::Narrow(kDriveRelative), true, true},
    // Only a fixed local drive tells that a file is gone; a deployment on a
    // share or on another drive is the administrator's.
    {"file there, an entry on a share that is offline", true, 0, true, kOnOfflineShare,
     sim::Narrow(kOnOfflineShare), true, true},
    {"file missing, an entry on a share that is offline", true, 0, false, kOnOfflineShare,
     sim::Narrow(kOnOfflineShare), true, false},
    {"file there, an entry on a letter without a drive", true, 0, true, kOnNoDrive,
     sim::Narrow(kOnNoDrive), true, true},
    {"file there, an entry on a network drive", true, 0, true, kOnNetworkDrive,
     sim::Narrow(kOnNetworkDrive), true, true},
    {"file there, an entry on a removable drive without its disk", true, 0, true,
     kOnRemovableWithoutDisk, sim::Narrow(kOnRemovableWithoutDisk), true, true},
    {"file there, an entry on a CD drive", true, 0, true, kOnCd, sim::Narrow(kOnCd), true, true},
    {"file there, an entry in a profile that this user may not read", true, 0, true,
     kInAnotherProfile, sim::Narrow(kInAnotherProfile), true, true},
    // An entry of another type is none: not judged, not shown.
    {"file there, own entry as a multi-string", true, 0, true, L"C:\\Tools\\Deriza.exe",
     "C:\\Tools\\Deriza.exe", false, true, nullptr, kAbsent, false, REG_MULTI_SZ},
    {"file missing, a gone entry as binary data", true, 0, false, L"D:\\Old\\Deriza.exe",
     "D:\\Old\\Deriza.exe", false, false, nullptr, kAbsent, false, REG_BINARY},
    // A limited user: the machine-wide entry stays, and the box shows it.
    {"limited, file missing, entry for it", true, 0, false, L"\"C:\\Tools\\Deriza.exe\"",
     kQuotedApplier, true, false, nullptr, kAbsent, true},
    {"limited, file there, entry unquoted", true, 0, true, L"C:\\Tools\\Deriza.exe",
     "C:\\Tools\\Deriza.exe", true, true, nullptr, kAbsent, true},
    // This user's own entry, judged as the machine-wide one is.
    {"file there, own entry unquoted", true, 0, true, nullptr, kAbsent, true, true,
     L"C:\\Tools\\Deriza.exe", kQuotedApplier},
    {"file there, own entry elsewhere", true, 0, true, nullptr, kAbsent, true, true,
     L"D:\\Old\\Deriza.exe", kQuotedApplier},
    {"file missing, own entry elsewhere", true, 0, false, nullptr, kAbsent, false, false,
     L"D:\\Old\\Deriza.exe", kAbsent},
    {"file missing, own entry for another existing file", true, 0, false, nullptr, kAbsent, true,
     false, kForeign, sim::Narrow(kForeign)},
    {"no working folder, own entry elsewhere", false, 0, true, nullptr, kAbsent, true, false,
     L"D:\\Old\\Deriza.exe", "D:\\Old\\Deriza.exe"},
    {"limited, file there, own entry elsewhere", true, 0, true, nullptr, kAbsent, true, true,
     L"D:\\Old\\Deriza.exe", kQuotedApplier, true},
    // Two entries for one file would start the applier twice: this user's goes.
    {"file there, both for it", true, 0, true, L"C:\\Tools\\Deriza.exe", kQuotedApplier, true, true,
     kShortApplier, kAbsent},
    {"file there, both for another existing file", true, 0, true, kQuotedForeign,
     sim::Narrow(kQuotedForeign), true, true, kForeign, kAbsent},
    {"file there, both gone stale", true, 0, true, L"D:\\Old\\Deriza.exe", kQuotedApplier, true,
     true, L"E:\\Older\\Deriza.exe", kAbsent},
    {"file there, machine-wide for another file, own for it", true, 0, true, kQuotedForeign,
     sim::Narrow(kQuotedForeign), true, true, L"C:\\Tools\\Deriza.exe", kQuotedApplier},
    // A limited user's machine-wide entry stays as it is; this user's own
    // entry for the same file still goes.
    {"limited, file there, both for it", true, 0, true, L"C:\\Tools\\Deriza.exe",
     "C:\\Tools\\Deriza.exe", true, true, L"C:\\Tools\\Deriza.exe", kAbsent, true},
};

// The machine-wide entry, of `type`, holding `entry`.
void SetEntry(LPCWSTR entry, DWORD type)
{
    sim::SetTyped(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", type, entry);
}

// Drives besides the fixed C:, D: and E:, which the entries' judgement must
// not take for fixed ones; Q: is a letter without a drive.
void ArrangeOtherDrives()
{
    sim::SetDriveType(L'N', DRIVE_REMOTE);
    sim::SetDriveType(L'A', DRIVE_REMOVABLE);
    sim::RefuseLookUps(L"A:", ERROR_NOT_READY);
    sim::SetDriveType(L'R', DRIVE_CDROM);
    sim::RefuseLookUps(L"C:\\Documents and Settings\\Other", ERROR_ACCESS_DENIED);
}

// What a program ended just after the legacy value's removal would leave.
std::string gTaskbarPercentsAtFirstRemoval;

void NoteTaskbarPercentsAtFirstRemoval(const char* name)
{
    if (std::string(name) == "RegDeleteValueW" && gTaskbarPercentsAtFirstRemoval.empty())
        gTaskbarPercentsAtFirstRemoval = Stored(L"Taskbar_Percents");
}

TEST_F(LoadingTest, LegacyPercentIsStoredUnderItsNewNameBeforeItIsRemoved)
{
    Store(L"Percents", L"40");
    gTaskbarPercentsAtFirstRemoval.clear();
    sim::OnCall(NoteTaskbarPercentsAtFirstRemoval);
    ASSERT_TRUE(Open());
    sim::OnCall(nullptr);
    EXPECT_EQ(gTaskbarPercentsAtFirstRemoval, "40");
    EXPECT_EQ(Stored(L"Percents"), kAbsent);
}

TEST_F(LoadingTest, LegacyPercentStaysWhereItsNewNameCouldNotBeWritten)
{
    // The first write is the taskbar's switch, the second its percentage.
    ASSERT_TRUE(Reopen([] {
        Store(L"Percents", L"40");
        sim::FailCall("RegSetValueExW", 1);
    }));
    EXPECT_EQ(Stored(L"Taskbar_Percents"), kAbsent);
    EXPECT_EQ(Stored(L"Percents"), "40");
    EXPECT_EQ(Text(gControls.taskbarPercent), "40%");

    // A present current value makes the legacy one useless: it goes even when
    // the rewrite fails.
    ASSERT_TRUE(Reopen([] {
        Store(L"Taskbar_Percents", L"55");
        Store(L"Percents", L"40");
        sim::FailCall("RegSetValueExW", 1);
    }));
    EXPECT_EQ(Stored(L"Taskbar_Percents"), "55");
    EXPECT_EQ(Stored(L"Percents"), kAbsent);
}

TEST_F(LoadingTest, AutoStartEntriesAreJudgedByTheFileTheyNameAndTheBoxShowsWhatIsLeft)
{
    for (const AutoStartCase& c : kAutoStartCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([&] {
            const std::u16string directory =
                c.directoryLength == 0 ? u"C:\\Tools" : DirectoryOf(c.directoryLength);
            PlaceProgramIn(directory);
            sim::SetCurrentDirectory(L"E:\\Elsewhere");
            if (c.fileThere) {
                sim::AddFile(Wide(directory + u"\\Deriza.exe"));
                sim::AddShortName(kShortApplier, L"C:\\Tools\\Deriza.exe");
            }
            sim::AddFile(kForeign);
            sim::AddFile(kOtherInstall);
            sim::AddFolder(L"D:\\Haze");
            sim::AddFolder(L"D:\\Haze.exe");
            if (c.entryBefore != nullptr)
                SetEntry(c.entryBefore, c.entryType);
            if (c.userEntryBefore != nullptr)
                sim::SetString(HKEY_CURRENT_USER, kRunKey, L"Mistvane", c.userEntryBefore);
            if (!c.folderAvailable)
                sim::FailCall("GetModuleFileNameW");
            if (c.limited)
                sim::RefuseWrites(HKEY_LOCAL_MACHINE);
            ArrangeOtherDrives();
            (void)SetErrorMode(SEM_NOGPFAULTERRORBOX);  // answers the mode of Reset
        }));

        EXPECT_EQ(AutoStartEntry(), c.entryAfter);
        // No look-up brought up the system's "no disk" box, and the process's
        // error mode is as it was.
        EXPECT_EQ(sim::CriticalErrorBoxes(), 0);
        EXPECT_EQ(sim::ErrorMode(), SEM_NOGPFAULTERRORBOX);
        // One that is left keeps its type; a rewritten one is plain text.
        DWORD type = REG_NONE;
        std::vector<BYTE> bytes;
        if (c.entryBefore != nullptr &&
            sim::GetValue(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", &type, &bytes)) {
            EXPECT_EQ(type, c.entryAfter == sim::Narrow(c.entryBefore) ? c.entryType
                                                                         : DWORD{REG_SZ});
        }
        EXPECT_EQ(UserAutoStartEntry(), c.userEntryAfter);
        EXPECT_EQ(gSettings.autoStartEnabled, c.checked ? 1 : 0);
        EXPECT_EQ(Checked(gControls.autoStartEnable), c.checked);
        EXPECT_EQ(Enabled(gControls.autoStartEnable), c.enabled);
        // The keep box follows the mark, also where the log-on box cannot be used.
        EXPECT_EQ(Enabled(gControls.keepEnable), c.checked);
    }
}

TEST_F(LoadingTest, AutoStartEntryWhoseLongFormFailsIsJudgedAsItIsWritten)
{
    // GetLongPathNameW answers the entry's size and then fails, as when the
    // file goes in between: the entry is compared as written, and is the
    // applier's in another letter case.
    PlaceProgramIn(u"C:\\Tools");
    sim::AddFile(L"C:\\Tools\\Deriza.exe");
    SetEntry(L"\"c:\\tools\\DERIZA.EXE\"", REG_SZ);
    sim::FailCall("GetLongPathNameW", 1);
    ASSERT_TRUE(Open());
    EXPECT_EQ(AutoStartEntry(), kQuotedApplier);
    EXPECT_TRUE(Checked(gControls.autoStartEnable));
}

TEST_F(LoadingTest, AutoStartPathWithBlanksIsTestedBareAndStoredQuoted)
{
    PlaceProgramIn(u"C:\\Program Files\\Haze");
    sim::AddFile(L"C:\\Program Files\\Haze\\Deriza.exe");
    sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane",
                   L"C:\\Program Files\\Haze\\Deriza.exe");
    ASSERT_TRUE(Open());
    EXPECT_EQ(AutoStartEntry(), "\"C:\\Program Files\\Haze\\Deriza.exe\"");
    EXPECT_TRUE(Checked(gControls.autoStartEnable));

    // At a drive root the folder keeps the root's one backslash.
    ASSERT_TRUE(Reopen([] {
        PlaceProgramIn(u"C:");
        sim::AddFile(L"C:\\Deriza.exe");
        sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Old\\Deriza.exe");
    }));
    EXPECT_EQ(AutoStartEntry(), "\"C:\\Deriza.exe\"");
}

TEST_F(LoadingTest, TheCurrentDirectoryNeitherRemovesTheEntryNorLendsItsApplier)
{
    const struct {
        const char* what;
        bool applierInCurrentDirectory;
    } cases[] = {
        // Started through a shortcut whose "Start in" is another folder.
        {"another folder", false},
        // Whoever may write that folder would run code at every user's log-on.
        {"another folder with an applier of its own", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Reopen([&] {
            sim::AddFile(L"C:\\Tools\\Deriza.exe");
            sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"\"C:\\Tools\\Deriza.exe\"");
            sim::SetCurrentDirectory(L"E:\\Shortcut\\Start In");
            if (c.applierInCurrentDirectory)
                sim::AddFile(L"E:\\Shortcut\\Start In\\Deriza.exe");
        }));
        EXPECT_EQ(AutoStartEntry(), kQuotedApplier);
        EXPECT_TRUE(Checked(gControls.autoStartEnable));
        EXPECT_TRUE(Enabled(gControls.autoStartEnable));
    }
}

TEST_F(LoadingTest, RefusedStoresStillLoadAndShowEverything)
{
    Store(L"Taskbar_Percents", L"007");
    Store(L"Percents", L"40");
    Store(L"RealTime_Enable", L"TRUE");
    sim::AddFile(L"C:\\Tools\\Deriza.exe");
    sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Old\\Deriza.exe");
    sim::RefuseWrites(HKEY_CURRENT_USER);
    sim::RefuseWrites(HKEY_LOCAL_MACHINE);

    ASSERT_TRUE(Open());

    EXPECT_EQ(Text(gControls.taskbarPercent), "7%");
    EXPECT_TRUE(Checked(gControls.realTimeEnable));
    EXPECT_FALSE(Enabled(gControls.applyNow));
    EXPECT_TRUE(Checked(gControls.autoStartEnable));
    EXPECT_EQ(Stored(L"Taskbar_Percents"), "007");
    EXPECT_EQ(Stored(L"Percents"), "40");
    EXPECT_EQ(AutoStartEntry(), "D:\\Old\\Deriza.exe");
}

TEST_F(LoadingTest, FailedAllocationsOfTheLoadingItselfEndItWithFalse)
{
    // With the applier there and an entry for a file that has gone, the
    // loading takes in turn: the percent buffer, the working folder, the
    // applier path, the entry's read buffer, the buffer of the names that the
    // entry may start and the applier's long form to compare them with, the
    // names' buffer again to look for a file that is there, the quoted entry
    // that replaces it, then the machine-wide entry's read buffer for the
    // check against this user's entry, and last the read buffer that tells
    // the box. The folder and the reads are the folder's and the store's own
    // failures, answered as "no folder" and "not there"; the others end the
    // loading.
    const struct {
        int nth;
        bool result;
        bool autoStartChecked;
        bool autoStartEnabled;
        const char* entryAfter;
    } cases[] = {
        {1, false, false, true, "D:\\Old\\Deriza.exe"},
        {2, true, true, false, "D:\\Old\\Deriza.exe"},
        {3, false, false, true, "D:\\Old\\Deriza.exe"},
        {4, true, true, true, "D:\\Old\\Deriza.exe"},
        {5, false, false, true, "D:\\Old\\Deriza.exe"},
        {6, false, false, true, "D:\\Old\\Deriza.exe"},
        {7, false, false, true, "D:\\Old\\Deriza.exe"},
        {8, false, false, true, "D:\\Old\\Deriza.exe"},
        {9, true, true, true, "\"C:\\Tools\\Deriza.exe\""},
        {10, true, false, true, "\"C:\\Tools\\Deriza.exe\""},
        {11, true, true, true, "\"C:\\Tools\\Deriza.exe\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "allocation " << c.nth);
        EXPECT_EQ(Reopen([&] {
                      sim::AddFile(L"C:\\Tools\\Deriza.exe");
                      sim::SetString(HKEY_LOCAL_MACHINE, kRunKey, L"Mistvane", L"D:\\Old\\Deriza.exe");
                      sim::FailAllocation(c.nth);
                  }),
                  c.result);
        EXPECT_EQ(Checked(gControls.autoStartEnable), c.autoStartChecked);
        EXPECT_EQ(Enabled(gControls.autoStartEnable), c.autoStartEnabled);
        EXPECT_EQ(AutoStartEntry(), c.entryAfter);
        if (c.nth == 1) {
            EXPECT_EQ(Stored(L"Taskbar_Enable"), kAbsent) << "nothing done before the buffer";
        }
        sim::FailAllocation(0);
    }
}

}  // namespace
