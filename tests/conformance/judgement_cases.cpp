/*
 * Holds the judgements on plain text to tables of expected answers: whether a text means on,
 * whether two texts are the same but for letter case, and whether a text is a percent and of what
 * value. One function runs chosen texts, each row carrying its own line so that a failure is
 * reported at the row; the other builds its texts by counting. Neither leaves state behind, so
 * they can run in either order and need no window or registry key.
 */
#include "conformance.h"

#include "stored_text.h"
#include "text.h"

#include <string>

// Each table ends in a row whose pointer is null. The empty text is a case of its own in all three
// tables, so it cannot mark the end.
void RunJudgementConformance()
{
    struct TrueCase {
        int line;
        LPCWSTR text;
        bool on;
        const char* what;
    };
    // The whole text has to match: a blank on either side, a missing letter or an extra one makes
    // it off, and so do other words for yes.
    const TrueCase trueCases[] = {
        {__LINE__, L"True", true, "True"},
        {__LINE__, L"TRUE", true, "TRUE"},
        {__LINE__, L"true", true, "true"},
        {__LINE__, L"tRuE", true, "tRuE"},
        {__LINE__, L"False", false, "False"},
        {__LINE__, L"1", false, "1"},
        {__LINE__, L"yes", false, "yes"},
        {__LINE__, L"True ", false, "True with a blank"},
        {__LINE__, L" True", false, "a blank before True"},
        {__LINE__, L"Tru", false, "Tru"},
        {__LINE__, L"Truee", false, "Truee"},
        {__LINE__, L"", false, "empty"},
        {0, nullptr, false, nullptr},
    };
    for (const TrueCase* c = trueCases; c->what != nullptr; ++c) {
        CONFORM_AT(c->line, IsTrueText(c->text) == c->on,
                   std::string("IsTrueText(") + c->what + "): expected " + (c->on ? "on" : "off"));
    }

    // Letters beyond A to Z have their capitals too, as the file system has them.
    struct CaseFoldCase {
        int line;
        LPCWSTR first;
        LPCWSTR second;
        bool same;
        const char* what;
    };
    // A hex escape runs on through every hex digit after it. "\x00C4rger" works because r is none,
    // but a b in its place would be read into the number, so such a row needs its literal split in
    // two.
    const CaseFoldCase foldCases[] = {
        {__LINE__, L"C:\\Tools\\Deriza.exe", L"c:\\TOOLS\\deriza.EXE", true, "a path"},
        {__LINE__, L"\x00C4rger", L"\x00E4RGER", true, "A with diaeresis"},
        {__LINE__, L"\x00C9t\x00E9", L"\x00E9T\x00C9", true, "E with acute"},
        {__LINE__, L"\x00FF", L"\x0178", true, "y with diaeresis"},
        {__LINE__, L"\x041F\x0440\x0438", L"\x043F\x0420\x0418", true, "Cyrillic"},
        {__LINE__, L"\x03A9\x03BC\x03B5", L"\x03C9\x039C\x0395", true, "Greek"},
        {__LINE__, L"\xFF21\xFF42", L"\xFF41\xFF22", true, "fullwidth Latin"},
        {__LINE__, L"\x00DF", L"SS", false, "sharp s has no one capital"},
        {__LINE__, L"\x00C4", L"A", false, "a letter and its base letter"},
        {__LINE__, L"Deriza.exe", L"Deriza.ex", false, "one text longer"},
        {__LINE__, L"", L"", true, "both empty"},
        {0, nullptr, nullptr, false, nullptr},
    };
    // Both orders are asked, so a comparison that folds only one side, or stops at the end of the
    // shorter text, fails in one of them.
    for (const CaseFoldCase* c = foldCases; c->what != nullptr; ++c) {
        CONFORM_AT(c->line, SameTextIgnoringCase(c->first, c->second) == c->same &&
                                SameTextIgnoringCase(c->second, c->first) == c->same,
                   std::string("SameTextIgnoringCase, ") + c->what + ": expected " +
                       (c->same ? "the same" : "different"));
    }

    // `value` counts only where `valid` is true; the other rows hold 0 as a filler.
    struct PercentCase {
        int line;
        LPCWSTR text;
        bool valid;
        int value;
    };
    // Length is judged as well as value: "007" is valid and gives 7, while "0100" is refused for
    // its fourth digit although it would come to 100.
    const PercentCase percentCases[] = {
        {__LINE__, L"0", true, 0},
        {__LINE__, L"00", true, 0},
        {__LINE__, L"000", true, 0},
        {__LINE__, L"007", true, 7},
        {__LINE__, L"7", true, 7},
        {__LINE__, L"70", true, 70},
        {__LINE__, L"99", true, 99},
        {__LINE__, L"100", true, 100},
        {__LINE__, L"101", false, 0},
        {__LINE__, L"200", false, 0},
        {__LINE__, L"999", false, 0},
        {__LINE__, L"1000", false, 0},
        {__LINE__, L"0100", false, 0},
        {__LINE__, L"", false, 0},
        {__LINE__, L"-1", false, 0},
        {__LINE__, L"+5", false, 0},
        {__LINE__, L" 50", false, 0},
        {__LINE__, L"50 ", false, 0},
        {__LINE__, L"50%", false, 0},
        {__LINE__, L"abc", false, 0},
        {__LINE__, L"\x0661", false, 0},  // ARABIC-INDIC DIGIT ONE: not one of the ten digits
        {__LINE__, L"\xFF15", false, 0},  // FULLWIDTH DIGIT FIVE
        {0, nullptr, false, 0},
    };
    for (const PercentCase* c = percentCases; c->text != nullptr; ++c) {
        std::string shown;
        for (LPCWSTR p = c->text; *p != L'\0'; ++p)
            shown += (*p < 128) ? static_cast<char>(*p) : '?';
        const bool valid = IsValidPercentText(c->text);
        CONFORM_AT(c->line, valid == c->valid,
                   "IsValidPercentText(\"" + shown + "\"): expected " +
                       (c->valid ? "valid" : "invalid"));
        // The table decides whether the value is asked for, not the answer just received, so the
        // refused texts never reach PercentTextValue.
        if (c->valid) {
            CONFORM_AT(c->line, PercentTextValue(c->text) == c->value,
                       "value of \"" + shown + "\": expected " + std::to_string(c->value) +
                           ", got " + std::to_string(PercentTextValue(c->text)));
        }
    }
}

// Every text of one to three digits, leading zeros included, against the rule:
// valid exactly when the decimal value of the whole text is at most 100.
void RunPercentTextRangeConformance()
{
    // Lengths 1, 2 and 3 give 10, 100 and 1000 texts, 1110 in all.
    for (int length = 1; length <= 3; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= 10;
        for (int value = 0; value < count; ++value) {
            WCHAR text[4] = {};
            // Digits are filled in from the last to the first, which brings in the leading zeros:
            // length 3 and value 7 write 7, 0, 0 from the right, giving "007". The array starts
            // zeroed and has one place more than the longest text, so the terminator is already
            // there.
            for (int i = length - 1, rest = value; i >= 0; --i, rest /= 10)
                text[i] = static_cast<WCHAR>(L'0' + rest % 10);
            std::string shown;
            for (int i = 0; i < length; ++i)
                shown += static_cast<char>(text[i]);
            const bool valid = IsValidPercentText(text);
            CONFORM(valid == (value <= 100), "IsValidPercentText(\"" + shown + "\"): expected " +
                                                 (value <= 100 ? "valid" : "invalid"));
            if (valid) {
                CONFORM(PercentTextValue(text) == value,
                        "value of \"" + shown + "\": expected " + std::to_string(value) +
                            ", got " + std::to_string(PercentTextValue(text)));
            }
        }
    }
}
