#include "conformance.h"

#include "stored_text.h"

#include <string>

void RunJudgementConformance()
{
    struct TrueCase {
        LPCWSTR text;
        bool on;
        const char* what;
    };
    const TrueCase trueCases[] = {
        {L"True", true, "True"},       {L"TRUE", true, "TRUE"},
        {L"true", true, "true"},       {L"tRuE", true, "tRuE"},
        {L"False", false, "False"},    {L"1", false, "1"},
        {L"yes", false, "yes"},        {L"True ", false, "True with a blank"},
        {L" True", false, "a blank before True"}, {L"Tru", false, "Tru"},
        {L"Truee", false, "Truee"},    {L"", false, "empty"},
        {nullptr, false, nullptr},
    };
    for (const TrueCase* c = trueCases; c->what != nullptr; ++c) {
        CONFORM(IsTrueText(c->text) == c->on,
                std::string("IsTrueText(") + c->what + "): expected " + (c->on ? "on" : "off"));
    }

    struct PercentCase {
        LPCWSTR text;
        bool valid;
        int value;
    };
    const PercentCase percentCases[] = {
        {L"0", true, 0},     {L"00", true, 0},    {L"000", true, 0},   {L"007", true, 7},
        {L"7", true, 7},     {L"70", true, 70},   {L"99", true, 99},   {L"100", true, 100},
        {L"101", false, 0},  {L"200", false, 0},  {L"999", false, 0},  {L"1000", false, 0},
        {L"0100", false, 0}, {L"", false, 0},     {L"-1", false, 0},   {L"+5", false, 0},
        {L" 50", false, 0},  {L"50 ", false, 0},  {L"50%", false, 0},  {L"abc", false, 0},
        {L"\x0661", false, 0},  // ARABIC-INDIC DIGIT ONE: not one of the ten digits
        {L"\xFF15", false, 0},  // FULLWIDTH DIGIT FIVE
        {nullptr, false, 0},
    };
    for (const PercentCase* c = percentCases; c->text != nullptr; ++c) {
        std::string shown;
        for (LPCWSTR p = c->text; *p != L'\0'; ++p)
            shown += (*p < 128) ? static_cast<char>(*p) : '?';
        const bool valid = IsValidPercentText(c->text);
        CONFORM(valid == c->valid, "IsValidPercentText(\"" + shown + "\"): expected " +
                                       (c->valid ? "valid" : "invalid"));
        if (c->valid) {
            CONFORM(PercentTextValue(c->text) == c->value,
                    "value of \"" + shown + "\": expected " + std::to_string(c->value) + ", got " +
                        std::to_string(PercentTextValue(c->text)));
        }
    }
}

// Every text of one to three digits, leading zeros included, against the rule:
// valid exactly when the decimal value of the whole text is at most 100.
void RunPercentTextRangeConformance()
{
    for (int length = 1; length <= 3; ++length) {
        int count = 1;
        for (int i = 0; i < length; ++i)
            count *= 10;
        for (int value = 0; value < count; ++value) {
            WCHAR text[4] = {};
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
