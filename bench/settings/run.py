#!/usr/bin/env python3
"""Benchmarks of the settings program; prints figures beside their goals
(MISSES GOAL where one is missed) and judges nothing.

1. Real-time latency under Wine: a drag of the taskbar slider in real-time mode,
   step by step; each step is a mouse move injected with SendInput, and the time
   runs until the taskbar window ("Shell_TrayWnd") shows the new alpha. The same
   drag, with the same steps and pauses, is timed beside it on the floor program
   mistvane_realtime_floor.exe: the same dialog, whose every slider step gives
   the taskbar its alpha by the bare calls on the dialog's thread. The two run
   alternately, the order swapped from round to round.
2. Idle CPU time of Mistvane.exe under Wine: over 10 s after its start, and
   over 60 s with real time switched on (its worker waiting for a slider).
3. Cost of one slider commit on the UI thread (store write and label text), on
   the host against the Win32 stand-in.

Usage: python3 bench/settings/run.py [--steps N] [--rounds N] [--skip-wine] [--skip-host]
The Windows build is taken from HAZE_WIN_BUILD (default build/win).
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(SOURCE, 'bench'))
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'settings', 'behaviour', 'wine'))
import figures as fig  # noqa: E402

REALTIME_IDLE_SECONDS = 60
IDLE_GOAL = 0.3  # % of a core
MEDIAN_GOAL_MS = 3.0
P99_GOAL_MS = 15.0
MISTVANE, FLOOR = 'Mistvane.exe', 'mistvane_realtime_floor.exe'


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def idle_cpu(s, seconds, when):
    """Prints the CPU that Mistvane.exe spends over `seconds` of idle."""
    time.sleep(2)
    pid = fig.unix_pid_of(s, MISTVANE)
    begin_cpu, begin = fig.process_cpu(pid), time.monotonic()
    time.sleep(seconds)
    spent, elapsed = fig.process_cpu(pid) - begin_cpu, time.monotonic() - begin
    share = 100 * spent / elapsed
    print('idle CPU of Mistvane.exe under Wine %s: %.3f s (%d clock ticks) in %.1f s = %s' % (
        when, spent, round(spent * fig.CLOCK_TICKS), elapsed,
        fig.at_most(share, IDLE_GOAL, '%.2f %% of one core' % share)))


def wine_benchmarks(steps, rounds):
    import mistvane as mv
    from mistvane import harness, names

    with harness.WineSession('bench-settings') as s:
        f = s.fixture()
        tray = f.wine_taskbar()
        app = mv.Mistvane(s)
        # Idle first, before anything has been applied.
        idle_cpu(s, 10, 'after its start')
        app.click(names.IDC_REALTIME_ENABLE)
        idle_cpu(s, REALTIME_IDLE_SECONDS, 'with real time switched on')
        app.close()

        def drag(program):
            app = mv.Mistvane(s, program=program)
            try:
                # Mistvane opens with real time as it stored it last.
                if program == MISTVANE and not app.checked(names.IDC_REALTIME_ENABLE):
                    app.click(names.IDC_REALTIME_ENABLE)
                return drag_latencies(s, f, tray, app, steps)
            finally:
                app.close()
        runs = fig.alternated(rounds, (MISTVANE, FLOOR), drag)
        print_latencies(runs, rounds)


def drag_latencies(s, f, tray, app, steps):
    """A drag of the dialog's taskbar slider: the milliseconds from each mouse
    move to the taskbar's new alpha, and the count of moves without a change."""
    from mistvane import names

    x, y = app.thumb_centre(names.IDC_TASKBAR_SLIDER)
    columns = [app.x_for(names.IDC_TASKBAR_SLIDER, p) for p in range(20, 81, 4)]
    columns += columns[-2:0:-1]
    latencies, missed = [], 0
    s.xdotool('mousemove', x, y, 'mousedown', 1)
    try:
        step = 0
        while len(latencies) < steps and step < 4 * steps:
            column = columns[step % len(columns)]
            step += 1
            changed, micros, _alpha = f.move_watch(column, y, tray, 1000)
            if changed:
                latencies.append(micros / 1000.0)
            else:
                missed += 1
            # A pause between steps, as a hand gives, so that the worker is
            # found at any point of its idle wait.
            time.sleep(0.02 + 0.037 * ((step * 7) % 10) / 10)
    finally:
        s.xdotool('mouseup', 1)
    return latencies, missed


def print_latencies(runs, rounds):
    print('real-time latency under Wine, mouse move to new taskbar alpha, in ms, %d runs each, '
          'alternated:' % rounds)
    print('  %-24s %-32s %7s %7s %7s %9s' % ('', 'median of a run (min/med/max)', 'p99',
                                             'max', 'steps', 'no change'))
    medians, p99s = {}, {}
    for program, name in ((MISTVANE, 'worker of Mistvane.exe'), (FLOOR, 'bare calls (floor)')):
        latencies = [step for run, _missed in runs[program] for step in run]
        missed = sum(missed for _run, missed in runs[program])
        if not latencies:
            print('  %-24s no step changed the taskbar (%d moves)' % (name, missed))
            return
        medians[program] = [statistics.median(run) for run, _missed in runs[program] if run]
        p99s[program] = percentile(latencies, 0.99)
        print('  %-24s %-32s %7.1f %7.1f %7d %9d' % (
            name, fig.spread(medians[program], 1.0), p99s[program], max(latencies),
            len(latencies), missed))
    median = statistics.median(medians[MISTVANE])
    print('  worker: ' + fig.at_most(median, MEDIAN_GOAL_MS, 'median %.1f ms' % median))
    print('  worker: ' + fig.at_most(p99s[MISTVANE], P99_GOAL_MS, 'p99 %.1f ms' % p99s[MISTVANE]))
    print('  worker: ' + fig.at_most(p99s[MISTVANE], round(2 * p99s[FLOOR], 1),
                                     "p99 %.1f ms, against twice the floor's p99"
                                     % p99s[MISTVANE]))


def host_benchmark():
    build = os.path.join(SOURCE, 'build', 'bench-settings')
    subprocess.run(['cmake', '-S', HERE, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build, '--target', 'settings_commit_bench'], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(build, 'settings_commit_bench')], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--steps', type=int, default=120)
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--skip-wine', action='store_true')
    parser.add_argument('--skip-host', action='store_true')
    args = parser.parse_args()
    if not args.skip_host:
        host_benchmark()
    if not args.skip_wine:
        wine_benchmarks(args.steps, args.rounds)


if __name__ == '__main__':
    main()
