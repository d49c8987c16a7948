#!/usr/bin/env python3
"""Figures of Deriza as the session's keeper ("Keep_Enable" on), printed beside
their goals (MISSES GOAL where one is missed), beside a floor keeper
(deriza_keeper_floor: both targets given their opacity by the bare calls, one
hidden window and a loop that applies again at "TaskbarCreated").

1. CPU of each process while idle after its application, over one run of
   5 minutes with both keepers idle side by side, and over three runs of 60 s,
   one keeper at a time, alternated: clock ticks of /proc/PID/stat (goal: no
   tick) and the scheduler's count of its running threads.
2. Private memory (Private_Clean + Private_Dirty of /proc/PID/smaps_rollup)
   and working set (Rss) of each idle keeper, sampled in each of the 60 s runs
   (goal: within 10 % of the floor's).

Runs against the Windows build in HAZE_WIN_BUILD (default build/win); Deriza,
deriza_keeper_floor and fixture must be built there.
Usage: python3 bench/applier/keeper.py [--long SECONDS] [--short SECONDS] [--rounds N]
"""

import argparse
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, '..', '..', 'tests')
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import figures as fig  # noqa: E402
import harness  # noqa: E402
import names  # noqa: E402
from run import BOTH_TARGETS, program_name  # noqa: E402

LONG_SECONDS = 300
SHORT_SECONDS = 60
SHORT_ROUNDS = 3
MEMORY_GOAL = 1.10
# Both targets made, and the helpers of the changes ended, before idle is measured.
MADE_SECONDS = 30
SETTLE_SECONDS = 2
END_SECONDS = 30
ALPHAS = (179, 192)
WM_CLOSE = 0x0010
FLOOR_CLASS = 'HazeKeeperFloor'


class Keeper:
    """One keeper started, past its application, in the session."""

    def __init__(self, session, f, shell, path, window_class):
        self.f, self.path, self.window_class = f, path, window_class
        for hwnd in shell:
            f.reset(hwnd)
        self.since = fig.clock_now()
        self.pid = f.spawn(path, cwd=r'C:\Tools')
        made = harness.wait_for(
            lambda: tuple(f.state(hwnd)['alpha'] for hwnd in shell) == ALPHAS, MADE_SECONDS)
        if not made:
            self.close()
            raise SystemExit('%s did not make both targets within %d s' % (path, MADE_SECONDS))
        time.sleep(SETTLE_SECONDS)
        self.unix = fig.unix_pid_of(session, program_name(path))

    def begin(self):
        self.ticks, self.threads = fig.process_cpu(self.unix), fig.threads_cpu(self.unix)

    def idle(self):
        """(clock ticks, seconds of its threads) since begin()."""
        return (round((fig.process_cpu(self.unix) - self.ticks) * fig.CLOCK_TICKS),
                fig.threads_cpu(self.unix) - self.threads)

    def close(self):
        """Its window closed: its exit code."""
        window = self.f.find(self.window_class)
        if window:
            self.f.post(window, WM_CLOSE)
        code = self.f.wait(self.pid, END_SECONDS)
        if code is None:
            self.f.kill(self.pid)
        fig.ended_cpu(program_name(self.path), self.since)
        return code


def long_run(session, f, shell, keepers, seconds):
    print('1. Idle CPU over one run of %d s, both keepers idle side by side:' % seconds)
    running = []
    try:
        for name, path, window_class in keepers:
            running.append((name, Keeper(session, f, shell, path, window_class)))
        start = time.monotonic()
        for _name, keeper in running:
            keeper.begin()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        for name, keeper in running:
            ticks, spent = keeper.idle()
            print('   %-6s %d clock ticks, %.1f ms of its threads, %.4f %% of a core '
                  '(goal: no tick)%s' % (name, ticks, spent * 1000, 100.0 * spent / elapsed,
                                         fig.verdict(ticks == 0)))
    finally:
        codes = ['%s %s' % (name, keeper.close()) for name, keeper in running]
    print('   exit codes on WM_CLOSE: %s' % ', '.join(codes))


def short_runs(session, f, shell, keepers, seconds, rounds):
    print('   Idle CPU over %d runs of %d s each, one keeper at a time, the order alternated; '
          'memory sampled idle in each run:' % (rounds, seconds))
    paths = [path for _name, path, _cls in keepers]
    classes = {path: cls for _name, path, cls in keepers}

    def measure(path):
        keeper = Keeper(session, f, shell, path, classes[path])
        try:
            private, working = fig.memory_kib(keeper.unix)
            keeper.begin()
            time.sleep(seconds)
            ticks, spent = keeper.idle()
        finally:
            keeper.close()
        return ticks, spent, private, working
    rows = fig.alternated(rounds, paths, measure)
    for name, path, _cls in keepers:
        runs = rows[path]
        print('   %-6s clock ticks %s; threads %s ms; private %s KiB; working set %s KiB' % (
            name, fig.spread([r[0] for r in runs], 1.0, 0), fig.spread([r[1] for r in runs]),
            fig.spread([r[2] for r in runs], 1.0, 0), fig.spread([r[3] for r in runs], 1.0, 0)))
    deriza, floor = rows[paths[0]], rows[paths[1]]
    most = max(r[0] for r in deriza)
    print('   Deriza, clock ticks: at most %d in a run (goal: no tick)%s'
          % (most, fig.verdict(most == 0)))
    print('2. ' + fig.ratio('Deriza / floor, private memory', [r[2] for r in deriza],
                            [r[2] for r in floor], MEMORY_GOAL))
    print('   ' + fig.ratio('Deriza / floor, working set', [r[3] for r in deriza],
                            [r[3] for r in floor], MEMORY_GOAL))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--long', type=int, default=LONG_SECONDS)
    parser.add_argument('--short', type=int, default=SHORT_SECONDS)
    parser.add_argument('--rounds', type=int, default=SHORT_ROUNDS)
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    fig.become_subreaper()
    with harness.WineSession('keeper-bench') as session:
        f = session.fixture()
        keepers = [('Deriza', session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools'),
                    names.KEEPER_CLASS),
                   ('floor', session.copy_in(harness.exe('deriza_keeper_floor.exe'),
                                             r'C:\Tools'), FLOOR_CLASS)]
        for _name, path, _cls in keepers:
            session.set_version(program_name(path), 'winxp')
        # The shell is played by the fixture, whose windows answer at once.
        f.end_owner(f.wine_taskbar())
        shell = [f.create(names.TASKBAR_CLASS)[0], f.create(names.STARTMENU_CLASS)[0]]
        f.reg_del_key('HKCU', names.SETTINGS_KEY)
        for name, text in dict(BOTH_TARGETS, **{names.KEEP_ENABLE: 'True'}).items():
            f.reg_set('HKCU', names.SETTINGS_KEY, name, text)
        long_run(session, f, shell, keepers, args.long)
        short_runs(session, f, shell, keepers, args.short, args.rounds)


if __name__ == '__main__':
    main()
