// Every case of these tests stands for a new process of the programs: where
// the stand-in begins one (sim::OnProcessStart), the window changes start as
// each program's WinMain starts them.
#include "window_change.h"

#include "sim.h"

namespace {

struct ProcessStartHook {
    ProcessStartHook() { sim::OnProcessStart(StartWindowChanges); }
};
const ProcessStartHook gProcessStartHook;

}  // namespace
