#!/usr/bin/env python3
"""Benchmarks of the settings program; prints figures, asserts nothing.

1. Real-time latency under Wine: a drag of the taskbar slider in real-time mode,
   step by step; each step is a mouse move injected with SendInput, and the time
   runs until the taskbar window ("Shell_TrayWnd") shows the new alpha. The same
   drag, with the same steps and pauses, is timed beside it on the floor program
   mistvane_realtime_floor.exe: the same dialog, whose every slider step calls
   the opacity primitive directly on the dialog's thread.
2. Idle CPU time of Mistvane.exe under Wine: over 10 s after its start, and
   over 60 s with real time switched on (its worker waiting for a slider).
3. Cost of one slider commit on the UI thread (store write and label text), on
   the host against the Win32 stand-in.

Usage: python3 bench/settings/run.py [--steps N] [--skip-wine] [--skip-host]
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
sys.path.insert(0, os.path.join(SOURCE, 'tests', 'settings', 'behaviour', 'wine'))


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def linux_pid_of(prefix, program):
    """The Linux process that runs `program` in the Wine prefix `prefix`."""
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as f:
                cmdline = f.read()
            with open('/proc/%s/environ' % entry, 'rb') as f:
                environ = f.read().split(b'\0')
        except OSError:
            continue
        if program.encode() in cmdline and ('WINEPREFIX=' + prefix).encode() in environ:
            return int(entry)
    return None


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    ticks = os.sysconf('SC_CLK_TCK')
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


REALTIME_IDLE_SECONDS = 60


def idle_cpu(s, seconds, when):
    """Prints the CPU that Mistvane.exe spends over `seconds` of idle."""
    time.sleep(2)
    pid = linux_pid_of(s.prefix, 'Mistvane.exe')
    if pid is None:
        print('idle CPU %s: Mistvane.exe not found among the processes' % when)
        return
    ticks = os.sysconf('SC_CLK_TCK')
    begin_cpu, begin = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    spent, elapsed = cpu_seconds(pid) - begin_cpu, time.monotonic() - begin
    print('idle CPU of Mistvane.exe under Wine %s: %.3f s (%d clock ticks) in %.1f s = %.2f %% '
          'of one core (goal <= 0.3 %%)' % (when, spent, round(spent * ticks), elapsed,
                                            100 * spent / elapsed))


def wine_benchmarks(steps):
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
        worker = drag_latencies(s, f, tray, app, steps)
        app.close()
        floor = mv.Mistvane(s, program='mistvane_realtime_floor.exe')
        direct = drag_latencies(s, f, tray, floor, steps)
        floor.close()
        print_latencies([('worker of Mistvane.exe', worker), ('direct call (floor)', direct)])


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


def print_latencies(series):
    print('real-time latency under Wine, mouse move to new taskbar alpha, in ms:')
    print('  %-24s %7s %7s %7s %7s %7s %9s' % ('', 'median', 'p90', 'p99', 'max', 'steps',
                                             'no change'))
    for name, (latencies, missed) in series:
        if not latencies:
            print('  %-24s no step changed the taskbar (%d moves)' % (name, missed))
            continue
        print('  %-24s %7.1f %7.1f %7.1f %7.1f %7d %9d'
              % (name, statistics.median(latencies), percentile(latencies, 0.90),
                 percentile(latencies, 0.99), max(latencies), len(latencies), missed))
    direct = series[-1][1][0]
    twice = ' (%.1f ms here)' % (2 * percentile(direct, 0.99)) if direct else ''
    print('  goals for the worker: median <= 3 ms, p99 <= 15 ms and within twice the direct '
          "call's p99%s" % twice)


def host_benchmark():
    build = os.path.join(SOURCE, 'build', 'bench-settings')
    subprocess.run(['cmake', '-S', HERE, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release'],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build, '--target', 'settings_commit_bench'], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([os.path.join(build, 'settings_commit_bench')], check=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--steps', type=int, default=240)
    parser.add_argument('--skip-wine', action='store_true')
    parser.add_argument('--skip-host', action='store_true')
    args = parser.parse_args()
    if not args.skip_host:
        host_benchmark()
    if not args.skip_wine:
        wine_benchmarks(args.steps)


if __name__ == '__main__':
    main()
