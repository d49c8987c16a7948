#!/usr/bin/env python3
"""Figures of Deriza's tries beside a busy shell, printed, not judged. The
shell is a second fixture process whose taskbar and start menu share its main
thread, which looks at no message for a while right before Deriza starts, as
Explorer does at log-on while it loads its tray icons and start-up programs.

1. A one-shot Deriza beside a shell busy for 3 s (it answers slowly) and for
   8 s (past five seconds the system counts it as hung): the time from the
   start until both targets are made, and until Deriza has ended, in 3 rounds
   each (minimum, median, maximum).
2. A one-shot Deriza beside a shell busy for longer than the tries' minute:
   its lifetime, and the CPU time of its process from 2 s after its start
   (its start and first application over) to its end, in clock ticks of
   /proc/PID/stat (goal: nothing beyond the wakes of its tries).

Runs against the Windows build in HAZE_WIN_BUILD (default build/win); Deriza
and fixture must be built there. Usage: python3 bench/applier/tries.py
"""

import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, '..', '..', 'tests')
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402
from keeper import cpu_ticks, find_unix_pid, store  # noqa: E402
from run import spread  # noqa: E402

ROUNDS = 3
BUSY_TIMES_MS = (3000, 8000)
# Past the minute of tries and the end of a try that began just before it.
LONG_BUSY_MS = 70000
# By then a Deriza has started and made its first application.
STARTED_SECONDS = 2
ALPHAS = (179, 192)


def alphas(f, shell):
    result = []
    for hwnd in (shell.tray, shell.start_menu):
        state = f.state(hwnd)
        result.append(state['alpha'] if state['layered'] else None)
    return tuple(result)


def made_and_ended(session, f, deriza, busy_ms):
    with harness.busy_shell(session) as shell:
        shell.busy(busy_ms)
        start = time.perf_counter()
        pid = f.spawn(deriza, cwd=r'C:\Tools')
        made = None
        while made is None and time.perf_counter() - start < 30:
            if alphas(f, shell) == ALPHAS:
                made = time.perf_counter() - start
            else:
                time.sleep(0.01)
        code = f.wait(pid, 30)
        ended = time.perf_counter() - start
    if made is None:
        raise SystemExit('the targets were not made beside a shell busy %d ms' % busy_ms)
    return made, ended, code


def never_made(session, f, deriza):
    with harness.busy_shell(session) as shell:
        shell.busy(LONG_BUSY_MS)
        start = time.perf_counter()
        pid = f.spawn(deriza, cwd=r'C:\Tools')
        unix = find_unix_pid(session, deriza)
        time.sleep(max(0.0, STARTED_SECONDS - (time.perf_counter() - start)))
        begin = cpu_ticks(unix)
        last = begin
        while True:
            try:
                last = cpu_ticks(unix)
            except OSError:
                break
            time.sleep(0.05)
        code = f.wait(pid, 30)
        lifetime = time.perf_counter() - start
    return lifetime, last - begin, code


def main():
    sys.stdout.reconfigure(line_buffering=True)
    with harness.WineSession('tries-bench') as session:
        f = session.fixture()
        deriza = session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        session.set_version('Deriza.exe', 'winxp')
        store(f, 'False')
        for busy_ms in BUSY_TIMES_MS:
            runs = [made_and_ended(session, f, deriza, busy_ms) for _ in range(ROUNDS)]
            print('1. Shell busy %d ms: both made after %s ms, Deriza ended after %s ms, '
                  'exit codes %s' % (busy_ms, spread([r[0] for r in runs], digits=0),
                                     spread([r[1] for r in runs], digits=0),
                                     sorted({r[2] for r in runs})))
        hz = os.sysconf('SC_CLK_TCK')
        lifetime, ticks, code = never_made(session, f, deriza)
        tried = lifetime - STARTED_SECONDS
        print('2. Shell busy for %d s: Deriza lived %.1f s; from %d s on %d clock ticks '
              '(%d a second) of CPU, %.3f %% of a core; exit code %d'
              % (LONG_BUSY_MS // 1000, lifetime, STARTED_SECONDS, ticks, hz,
                 100.0 * ticks / hz / tried, code))


if __name__ == '__main__':
    main()
