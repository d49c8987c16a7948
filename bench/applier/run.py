#!/usr/bin/env python3
"""Figures of Deriza, printed, not judged.

1. Whole-process time of Deriza.exe against the floor program under a warm Wine.
2. Working set with a 10 ms rate after about 100 and about 1000 passes.
3. Cost of one all-windows pass for 10, 100 and 1000 extra top-level windows.
4. Size of Deriza.exe and the functions it imports.
5. A single pass over 1000 windows of one program: first application, again
   with the windows already right, and the bare-calls floor (deriza_pass_floor).
6. Total CPU of the session's processes (Deriza, wineserver, the program that
   owns the windows, Wine's explorer) for one repeating pass over 300 and over
   1000 windows that are already right.

Runs against the Windows build in HAZE_WIN_BUILD (default build/win); Deriza,
deriza_floor, deriza_pass_floor and fixture must be built there.
Usage: python3 bench/applier/run.py [--only-passes [--only-cpu]]
"""

import os
import statistics
import sys
import time

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402
import pe_image  # noqa: E402

BOTH_TARGETS = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '70',
                names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '75'}
RUNS = 31
PASS_RUNS = 9
WINDOW_COUNTS = (10, 100, 1000)
SIZE_GOAL = 28 * 1024
MEMORY_PASSES = (100, 1000)
RATE_MS = 10


def store(f, values):
    f.reg_del_key('HKCU', names.SETTINGS_KEY)
    for name, text in values.items():
        f.reg_set('HKCU', names.SETTINGS_KEY, name, text)


def timed_run(f, path):
    start = time.perf_counter()
    code = f.run(path, cwd=r'C:\Tools', timeout=120)
    return time.perf_counter() - start, code


def bench_start(session, f, deriza, floor):
    print('1. Whole-process time, Deriza against the floor (both targets stored, '
          'winxp, %d runs each, alternating)' % RUNS)
    store(f, BOTH_TARGETS)
    for _ in range(3):  # warm the prefix, the page cache and the server
        timed_run(f, deriza)
        timed_run(f, floor)
    times = {deriza: [], floor: []}
    for _ in range(RUNS):
        for path in (deriza, floor):
            elapsed, code = timed_run(f, path)
            if code != 2:
                raise SystemExit('%s answered %d instead of 2' % (path, code))
            times[path].append(elapsed)
    d = statistics.median(times[deriza])
    fl = statistics.median(times[floor])
    print('   Deriza median %.1f ms (min %.1f, max %.1f)' % (
        d * 1000, min(times[deriza]) * 1000, max(times[deriza]) * 1000))
    print('   floor  median %.1f ms (min %.1f, max %.1f)' % (
        fl * 1000, min(times[floor]) * 1000, max(times[floor]) * 1000))
    print('   ratio %.3f (goal <= 1.05); ratio of the fastest runs %.3f' % (
        d / fl, min(times[deriza]) / min(times[floor])))


def pass_time(f, deriza, runs):
    """Median whole-process time of a single pass, minus that of a run without one."""
    times = {}
    for switch in ('False', 'True'):
        store(f, {names.GENERAL_ENABLE: switch, names.GENERAL_RATE: '0',
                  names.GENERAL_PERCENTS: '40'})
        timed_run(f, deriza)
        samples = []
        for _ in range(runs):
            # The windows opaque again, so that every pass changes them.
            if switch == 'True':
                for hwnd, _cls in f.enum():
                    f.reset(hwnd)
            samples.append(timed_run(f, deriza)[0])
        times[switch] = statistics.median(samples)
    return times['True'] - times['False']


def bench_pass(session, f, deriza):
    print('3. One all-windows pass under Wine: the real Deriza.exe with a zero rate, '
          'windows of the fixture (another process); median of %d runs, minus a run '
          'with the general switch off' % PASS_RUNS)
    created = 0
    figures = []
    for count in WINDOW_COUNTS:
        f.create('HazeBenchWindow', count=count - created)
        created = count
        enumerated = len(f.enum())
        elapsed = pass_time(f, deriza, PASS_RUNS)
        figures.append((count, enumerated, elapsed))
        print('   %4d extra windows, %4d enumerated: pass %.1f ms, %.1f us per window' % (
            count, enumerated, elapsed * 1000, elapsed * 1e6 / enumerated))
    (_c0, n0, t0), (_c1, n1, t1) = figures[0], figures[-1]
    print('   slope between %d and %d windows: %.1f us per window' % (
        n0, n1, (t1 - t0) * 1e6 / (n1 - n0)))


def unix_pid_of(session, windows_path):
    wanted = windows_path.encode()
    prefix = session.prefix.encode()
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as cmdline:
                command = cmdline.read().split(b'\0')[0]
            with open('/proc/%s/environ' % entry, 'rb') as environ:
                environment = environ.read()
        except OSError:
            continue
        if command == wanted and prefix in environment:
            return int(entry)
    return None


def resident_kib(pid):
    with open('/proc/%d/status' % pid) as status:
        fields = dict(line.split(':', 1) for line in status if ':' in line)
    return int(fields['VmRSS'].split()[0]), int(fields['VmHWM'].split()[0])


def bench_memory(session, f, deriza):
    windows = len(f.enum())
    period = RATE_MS / 1000 + max(0.0, pass_time(f, deriza, PASS_RUNS))
    print('2. Working set with a 10 ms rate, %d top-level windows: about %.1f ms a pass '
          '(the pause plus a measured single pass), so passes are counted by time' % (
              windows, period * 1000))
    store(f, {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '1', names.GENERAL_PERCENTS: '40'})
    pid = f.spawn(deriza, cwd=r'C:\Tools')
    try:
        unix_pid = None
        deadline = time.monotonic() + 10
        while unix_pid is None and time.monotonic() < deadline:
            unix_pid = unix_pid_of(session, deriza)
            time.sleep(0.05)
        if unix_pid is None:
            print('   the process of Deriza.exe was not found')
            return
        start = time.monotonic()
        samples = []
        for passes in MEMORY_PASSES:
            time.sleep(max(0.0, start + passes * period - time.monotonic()))
            rss, hwm = resident_kib(unix_pid)
            samples.append(rss)
            print('   after about %5d passes (%.1f s): VmRSS %d KiB, VmHWM %d KiB' % (
                passes, time.monotonic() - start, rss, hwm))
        if f.wait(pid, 0) is not None:
            print('   Deriza ended by itself')
        print('   growth %+d KiB (goal: none)' % (samples[-1] - samples[0]))
    finally:
        f.kill(pid)


def bench_size(deriza_unix):
    size = os.path.getsize(deriza_unix)
    print('4. Deriza.exe: %d bytes (%.1f KiB; goal <= %d bytes)' % (
        size, size / 1024, SIZE_GOAL))
    for name, functions in pe_image.read_image(deriza_unix).imports():
        print('   %s (%d): %s' % (name, len(functions), ' '.join(str(f) for f in functions)))


PASS_WINDOWS = 1000
CPU_WINDOWS = (300, 1000)
# Passes one second apart, watched for this long after the first has ended.
CPU_WATCH_SECONDS = 8
GENERAL_40 = {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '0', names.GENERAL_PERCENTS: '40'}


def session_cpu(session):
    """CPU seconds spent so far by every process of the session's prefix."""
    marker = b'WINEPREFIX=' + session.prefix.encode() + b'\0'
    ticks = os.sysconf('SC_CLK_TCK')
    total = 0
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/environ' % entry, 'rb') as environ:
                if marker not in environ.read():
                    continue
            with open('/proc/%s/stat' % entry) as stat:
                fields = stat.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        total += int(fields[11]) + int(fields[12])
    return total / ticks


def make_opaque(owner):
    for hwnd, _cls in owner.enum():
        owner.reset(hwnd)


def bench_single_pass(session, f, owner, deriza, pass_floor):
    print('5. A single pass over %d windows of one program, whole-process time, median '
          'of %d runs each' % (PASS_WINDOWS, PASS_RUNS))
    store(f, GENERAL_40)
    samples = {'first': [], 'right': [], 'floor': []}
    for _ in range(PASS_RUNS):
        make_opaque(owner)
        samples['first'].append(timed_run(f, deriza)[0])
        samples['right'].append(timed_run(f, deriza)[0])
        make_opaque(owner)
        samples['floor'].append(timed_run(f, pass_floor)[0])
    first, right, floor = (statistics.median(samples[k]) for k in ('first', 'right', 'floor'))
    print('   first application %.0f ms, windows already right %.0f ms, bare-calls floor %.0f ms'
          % (first * 1000, right * 1000, floor * 1000))
    print('   first / floor %.2f (goal <= 1.3)' % (first / floor))


def right_pass_seconds(f, deriza):
    """Median time of a single pass over windows already right, minus that of a
    run without a pass."""
    medians = {}
    for switch in ('True', 'False'):
        store(f, {names.GENERAL_ENABLE: switch, names.GENERAL_RATE: '0',
                  names.GENERAL_PERCENTS: '40'})
        timed_run(f, deriza)  # makes every window right
        medians[switch] = statistics.median(timed_run(f, deriza)[0] for _ in range(3))
    return max(0.0, medians['True'] - medians['False'])


def bench_pass_cpu(session, f, owner, deriza):
    print('6. Total CPU of the session for one repeating pass over windows already right '
          '(passes 1 s apart, %d s watched, minus the same watch without Deriza)'
          % CPU_WATCH_SECONDS)
    created = []
    for count in CPU_WINDOWS:
        if len(created) < count:
            created += owner.create('HazeBenchWindow', count=count - len(created))
        pass_seconds = right_pass_seconds(f, deriza)
        make_opaque(owner)
        store(f, {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '100',
                  names.GENERAL_PERCENTS: '40'})
        begin = session_cpu(session)
        time.sleep(CPU_WATCH_SECONDS)
        idle = session_cpu(session) - begin
        pid = f.spawn(deriza, cwd=r'C:\Tools')
        try:
            # The first pass makes the windows right; the oldest comes last.
            if not session.wait_for(lambda: owner.state(created[0])['alpha'] == 102, 120):
                print('   the first pass did not end within two minutes')
            time.sleep(1.5)
            begin, start = session_cpu(session), time.monotonic()
            time.sleep(CPU_WATCH_SECONDS)
            spent, elapsed = session_cpu(session) - begin, time.monotonic() - start
        finally:
            f.kill(pid)
        # Each pass, then its pause of one second.
        passes = elapsed / (1.0 + pass_seconds)
        print('   %4d windows: %.1f ms CPU a pass (%.2f s in %.1f s, idle %.2f s; '
              'a pass %.0f ms, so %.1f passes)' % (
                  len(created), (spent - idle) * 1000 / passes, spent, elapsed, idle,
                  pass_seconds * 1000, passes))


def main():
    sys.stdout.reconfigure(line_buffering=True)
    if '--only-passes' in sys.argv[1:]:
        bench_passes('--only-cpu' in sys.argv[1:])
        return
    deriza_unix = harness.exe('Deriza.exe')
    floor_unix = harness.exe('deriza_floor.exe')
    with harness.WineSession('applier-bench') as session:
        f = session.fixture()
        deriza = session.copy_in(deriza_unix, r'C:\Tools')
        floor = session.copy_in(floor_unix, r'C:\Tools')
        # The same system version for both, so that Wine sets up both alike.
        session.set_version('Deriza.exe', 'winxp')
        session.set_version('deriza_floor.exe', 'winxp')
        f.create(names.STARTMENU_CLASS)
        f.create(names.DESKTOP_CLASS)
        f.create('HazeOrdinary', count=12)
        bench_start(session, f, deriza, floor)
        bench_memory(session, f, deriza)
        bench_pass(session, f, deriza)
    bench_size(deriza_unix)
    bench_passes()


def bench_passes(only_cpu=False):
    with harness.WineSession('applier-pass-bench') as session:
        f = session.fixture()
        deriza = session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        pass_floor = session.copy_in(harness.exe('deriza_pass_floor.exe'), r'C:\Tools')
        session.set_version('Deriza.exe', 'winxp')
        session.set_version('deriza_pass_floor.exe', 'winxp')
        # The windows' program, apart from the fixture that runs the programs.
        owner = harness.Fixture(session)
        try:
            if not only_cpu:
                owner.create('HazeBenchWindow', count=PASS_WINDOWS)
                bench_single_pass(session, f, owner, deriza, pass_floor)
        finally:
            owner.close()
        owner = harness.Fixture(session)
        try:
            bench_pass_cpu(session, f, owner, deriza)
        finally:
            owner.close()


if __name__ == '__main__':
    main()
