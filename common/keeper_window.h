// The window of the applier that stays for the session (the keeper), by the
// class name through which the settings program finds it.
#pragma once

#include <windows.h>

inline constexpr WCHAR kKeeperClass[] = L"HazeOverdeckKeeper";
