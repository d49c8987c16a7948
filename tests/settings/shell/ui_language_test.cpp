// The choice of the program's language: English unless the user-interface
// language is Chinese, and the user's default language where Windows has no
// user-interface language to ask.
#include "ui_language.h"

#include "sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool Called(const char* name)
{
    const std::vector<std::string> calls = sim::CallLog();
    return std::find(calls.begin(), calls.end(), name) != calls.end();
}

TEST(UiLanguageTest, EveryChineseSublanguageKeepsTheChineseTexts)
{
    const struct {
        LANGID ui;
        LANGID user;
        bool english;
    } cases[] = {
        {0x0804, 0x0804, false},  // Chinese (PRC)
        {0x0404, 0x0804, false},  // Chinese (Taiwan)
        {0x0C04, 0x0804, false},  // Chinese (Hong Kong)
        {0x1004, 0x0804, false},  // Chinese (Singapore)
        {0x1404, 0x0804, false},  // Chinese (Macao)
        {0x0004, 0x0804, false},  // Chinese, no sublanguage
        {0x0409, 0x0804, true},   // English (United States): the user's language is not asked
        {0x0809, 0x0809, true},   // English (United Kingdom)
        {0x0407, 0x0407, true},   // German
        {0x0411, 0x0411, true},   // Japanese, which shares many characters
        {0x0412, 0x0412, true},   // Korean
        {0x0804, 0x0409, false},  // a Chinese interface for a user of English formats
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "ui 0x" << c.ui << " user 0x" << c.user);
        sim::Reset();
        sim::SetLanguages(c.ui, c.user);
        EXPECT_EQ(CaptureEnglishTexts(), c.english);
        EXPECT_TRUE(Called("GetUserDefaultUILanguage"));
        EXPECT_FALSE(Called("GetUserDefaultLangID"));
    }
}

TEST(UiLanguageTest, WithoutAUserInterfaceLanguageTheUsersLanguageDecides)
{
    const struct {
        LANGID user;
        bool english;
    } cases[] = {{0x0804, false}, {0x0404, false}, {0x0409, true}, {0x0407, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "user 0x" << c.user);
        sim::Reset();
        // The interface language says the opposite, so that only the fallback can pass.
        sim::SetLanguages(c.english ? 0x0804 : 0x0409, c.user);
        sim::HideUiLanguage();
        EXPECT_EQ(CaptureEnglishTexts(), c.english);
        EXPECT_TRUE(Called("GetUserDefaultLangID"));
    }
    sim::Reset();
}

}  // namespace
