// The language of every text that the program shows, chosen once when the
// process starts: Chinese on a system whose user-interface language is
// Chinese, English on any other (WinMain sets gEnglishTexts first thing).
#pragma once

// True when the user's interface language is not Chinese (any sublanguage).
bool CaptureEnglishTexts();

extern bool gEnglishTexts;
