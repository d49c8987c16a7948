// The build version of both programs, for the resource compiler and for C++
// alike: the four numbers of the version blocks' fixed part, and the text that
// the version blocks, the dialog's version line and the product record carry.
// The manifest is a file the resource compiler copies as it is, so it spells
// the text out; a test holds it to this one.
#pragma once

#define HAZE_VERSION_NUMBERS 1, 0, 0, 242
#define HAZE_VERSION_TEXT "1.0.00.0242"
