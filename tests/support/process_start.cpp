// Every case of these tests stands for a new process of the programs: where
// the stand-in begins one (sim::OnProcessStart), the system version is taken as
// the programs' entry takes it, and the window changes start as each program's
// WinMain starts them.
#include "system_version.h"
#include "window_change.h"

#include "sim.h"

namespace {

void StartProcess()
{
    gSystemVersion = CaptureSystemVersion();
    StartWindowChanges();
}

struct ProcessStartHook {
    ProcessStartHook() { sim::OnProcessStart(StartProcess); }
};
const ProcessStartHook gProcessStartHook;

}  // namespace
