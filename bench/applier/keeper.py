#!/usr/bin/env python3
"""Figures of Deriza as the session's keeper ("Keep_Enable" on), printed, not
judged.

1. CPU time of the keeper's process over 60 s of idle, after its application,
   in clock ticks of /proc/PID/stat (goal: no tick, 0.0 %).
2. Private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup) of
   the idle keeper beside the one-shot Deriza's (goal: within 10 %). The
   one-shot run lives for well under a second, so both runs meet a taskbar
   whose program holds its style change for 3 s: the one-shot Deriza waits the
   change's bound of one second there, in the middle of its application, and
   its largest sample is taken; the keeper is sampled once idle.

Runs against the Windows build in HAZE_WIN_BUILD (default build/win); Deriza
and fixture must be built there. Usage: python3 bench/applier/keeper.py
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
from run import BOTH_TARGETS, unix_pid_of  # noqa: E402

IDLE_SECONDS = 60
HOLD_MS = 3000
WM_CLOSE = 0x0010


def cpu_ticks(pid):
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return int(fields[11]) + int(fields[12])


def private_kib(pid):
    """Private_Clean + Private_Dirty, or None once the process has gone."""
    try:
        with open('/proc/%d/smaps_rollup' % pid) as rollup:
            fields = dict(line.split(':', 1) for line in rollup if ':' in line)
    except OSError:
        return None
    return sum(int(fields[k].split()[0]) for k in ('Private_Clean', 'Private_Dirty'))


def find_unix_pid(session, deriza):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        pid = unix_pid_of(session, deriza)
        if pid is not None:
            return pid
        time.sleep(0.002)
    raise SystemExit('the process of Deriza.exe was not found')


def store(f, keep):
    f.reg_del_key('HKCU', names.SETTINGS_KEY)
    for name, text in dict(BOTH_TARGETS, **{names.KEEP_ENABLE: keep}).items():
        f.reg_set('HKCU', names.SETTINGS_KEY, name, text)


def one_shot_private(session, f, deriza):
    store(f, 'False')
    with harness.held_program(session, [names.TASKBAR_CLASS], HOLD_MS):
        pid = f.spawn(deriza, cwd=r'C:\Tools')
        unix = find_unix_pid(session, deriza)
        samples = []
        while True:
            sample = private_kib(unix)
            if sample is None:
                break
            samples.append(sample)
            time.sleep(0.005)
        code = f.wait(pid, 30)
    return max(samples), len(samples), code


def keeper_figures(session, f, deriza):
    store(f, 'True')
    with harness.held_program(session, [names.TASKBAR_CLASS], HOLD_MS):
        pid = f.spawn(deriza, cwd=r'C:\Tools')
        unix = find_unix_pid(session, deriza)
        # The held change ends with its hold; the keeper idles from then on.
        time.sleep(HOLD_MS / 1000 + 2)
        private = private_kib(unix)
        begin = cpu_ticks(unix)
        start = time.monotonic()
        time.sleep(IDLE_SECONDS)
        ticks = cpu_ticks(unix) - begin
        elapsed = time.monotonic() - start
        f.post(f.find(names.KEEPER_CLASS), WM_CLOSE)
        code = f.wait(pid, 30)
    return private, ticks, elapsed, code


def main():
    sys.stdout.reconfigure(line_buffering=True)
    with harness.WineSession('keeper-bench') as session:
        f = session.fixture()
        deriza = session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        session.set_version('Deriza.exe', 'winxp')
        f.end_owner(f.wine_taskbar())
        f.create(names.STARTMENU_CLASS)
        hz = os.sysconf('SC_CLK_TCK')
        private, ticks, elapsed, code = keeper_figures(session, f, deriza)
        print('1. Keeper idle for %.1f s: %d clock ticks (%d a second) of CPU, %.3f %% of a core '
              '(goal: no tick, 0.0 %%); exit code on WM_CLOSE %d'
              % (elapsed, ticks, hz, 100.0 * ticks / hz / elapsed, code))
        shot, count, shot_code = one_shot_private(session, f, deriza)
        print('2. Private memory: keeper idle %d KiB, one-shot Deriza at most %d KiB '
              '(%d samples, exit code %d): %+.1f %% (goal: within 10 %%)'
              % (private, shot, count, shot_code, 100.0 * (private - shot) / shot))


if __name__ == '__main__':
    main()
