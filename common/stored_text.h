// The two judgements that both programs apply to stored texts.
#pragma once

#include <windows.h>

// True when `text` is "True", letters A to Z compared without regard to case.
bool IsTrueText(LPCWSTR text);

// True when `text` is "False", compared as IsTrueText compares.
bool IsFalseText(LPCWSTR text);

// True for 1 to 3 decimal digits ("0" to "9" only) whose value is 0 to 100.
bool IsValidPercentText(LPCWSTR text);

// The decimal value of a text that passed IsValidPercentText.
BYTE PercentTextValue(LPCWSTR text);
