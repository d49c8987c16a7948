// The end of the programs' window-change helpers in a test.
#pragma once

#include "window_change.h"

#include "bounded_wait.h"
#include "sim.h"

// True once no thread of the program runs any more, false when one still ran
// after ten seconds.
inline bool HelpersEndWithinBound()
{
    return WithinTenSeconds([] { return sim::RunningThreads() == 0; });
}

// The end of a program: waits for every change, as FinishWindowChanges does,
// and starts the changes again for what the case does next, as a new process
// would. True once no helper runs any more, false when one still ran after ten
// seconds.
inline bool EndHelpersWithinBound()
{
    (void)FinishWindowChanges();
    const bool ended = HelpersEndWithinBound();
    StartWindowChanges();
    return ended;
}

// The changes handed over made and the helpers ended, as a program that goes
// on without changes has them; answers the changes made late, or -1 when a
// helper still ran after ten seconds.
inline int SettleWithinBound()
{
    int late = SettleWindowChanges();
    if (!HelpersEndWithinBound())
        return -1;
    return late + SettleWindowChanges();
}
