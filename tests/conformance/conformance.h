// Conformance cases of the store, the opacity primitive, the windows and
// controls that the programs drive, and the named objects that they share. The same cases run on the host against the
// stand-in and under Wine against the real registry and real windows, so the
// stand-in is held to what the platform does.
#pragma once

#include <string>

// Each side reports a checked condition its own way.
void ReportCheck(bool ok, const char* file, int line, const std::string& message);

#define CONFORM(condition, message) ReportCheck((condition), __FILE__, __LINE__, (message))
// A check in a table's loop, reported at the line of the row that it checks
// (each row carries its __LINE__), as Wine's ok_(file, line) reports its caller's.
#define CONFORM_AT(line, condition, message) ReportCheck((condition), __FILE__, (line), (message))

void RunStoreConformance();
void RunSettingReadingConformance();
void RunJudgementConformance();
void RunPercentTextRangeConformance();
void RunOpacityConformance();
void RunWindowConformance();
void RunNamedObjectConformance();
