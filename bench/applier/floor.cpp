// What Deriza's start cannot do with less: the two shell windows given their
// opacity by the bare calls, the percentages built in and nothing read from
// the store.
#include "shell_floor.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    return ApplyBothBare();
}
