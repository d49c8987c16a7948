#!/usr/bin/env python3
"""Figures of Deriza, printed, not judged. Each figure stands beside its floor,
the two run alternately (the order swapped from round to round) and repeated,
with their minimum, median and maximum.

1. The log-on start: whole-process time of Deriza.exe against the floor program
   (deriza_floor) under a warm Wine, the taskbar and the start menu made opaque
   before every run, as at log-on.
2. Working set with a 10 ms rate after about 100 and about 1000 passes.
3. Cost of one all-windows pass for 10, 100 and 1000 extra top-level windows.
4. Size of Deriza.exe and the functions it imports.
5. A first application over 1000 windows of one thread (a program apart from
   the one that runs Deriza): CPU of the session's processes for the whole run
   of Deriza beside the bare calls (deriza_pass_floor).
6. A repeating pass over windows already right, at rate 100 (passes one
   second apart), beside the least work (deriza_right_pass_floor repeating
   with the same pause): CPU of the session per pass over 1000 windows, and
   the share of a core over 100 windows.

Every all-windows figure is taken at General_Percents 50 in Windows XP mode.
Runs against the Windows build in HAZE_WIN_BUILD (default build/win); Deriza,
deriza_floor, deriza_pass_floor, deriza_right_pass_floor and fixture must be
built there.
Usage: python3 bench/applier/run.py [--only-start | --only-passes [--only-cpu]]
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
SIZE_GOAL = 16 * 1024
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


def spread(values, scale=1000.0, digits=1):
    """Minimum, median and maximum, in milliseconds unless told."""
    return 'min %.*f, median %.*f, max %.*f' % (
        digits, min(values) * scale, digits, statistics.median(values) * scale,
        digits, max(values) * scale)


def alternated(rounds, programs, measure):
    """measure(program) for each program in every round, the order swapped from
    one round to the next; the figures of each program in a list."""
    figures = {program: [] for program in programs}
    for turn in range(rounds):
        for program in (programs if turn % 2 == 0 else programs[::-1]):
            figures[program].append(measure(program))
    return figures


def bench_start(session, f, deriza, floor, shell_windows):
    print('1. The log-on start, whole-process time: Deriza against the floor (both targets '
          'stored, winxp), the taskbar and the start menu made opaque before every run; '
          '%d rounds, the order alternated' % RUNS)
    store(f, BOTH_TARGETS)

    def run(path):
        for hwnd in shell_windows:
            f.reset(hwnd)
        elapsed, code = timed_run(f, path)
        if code != 2:
            raise SystemExit('%s answered %d instead of 2' % (path, code))
        return elapsed
    alternated(3, (deriza, floor), run)  # warm the prefix, the page cache and the server
    times = alternated(RUNS, (deriza, floor), run)
    print('   Deriza: %s ms' % spread(times[deriza]))
    print('   floor:  %s ms' % spread(times[floor]))
    print('   Deriza / floor: medians %.3f, minima %.3f (goal <= 1.05)' % (
        statistics.median(times[deriza]) / statistics.median(times[floor]),
        min(times[deriza]) / min(times[floor])))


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
RATE_WINDOWS = 100
GENERAL_50_ONCE = {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '0',
                   names.GENERAL_PERCENTS: '50'}
# Rate 100: a pause of one second between passes, the floor's the same.
GENERAL_50_RATE_100 = {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '100',
                       names.GENERAL_PERCENTS: '50'}
FLOOR_PAUSE_MS = 1000
ALPHA_50 = 128
# Rounds, and seconds watched a run: long enough for several passes of a
# second, and for the clock ticks of a share of a core well under 1 %.
REPEAT_ROUNDS = {PASS_WINDOWS: 5, RATE_WINDOWS: 3}
REPEAT_WATCH_SECONDS = {PASS_WINDOWS: 10, RATE_WINDOWS: 30}


def session_cpu(session):
    """CPU seconds spent so far by every process of the session's prefix."""
    marker = b'WINEPREFIX=' + session.prefix.encode() + b'\0'
    total = 0
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/environ' % entry, 'rb') as environ:
                if marker not in environ.read():
                    continue
            total += process_cpu(int(entry))
        except OSError:
            continue
    return total


def process_cpu(pid):
    """CPU seconds spent so far by one process."""
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


def make_opaque(owner):
    for hwnd, _cls in owner.enum():
        owner.reset(hwnd)


def bench_first_application(session, f, owner, deriza, pass_floor):
    print('5. A first application over %d windows of one thread: CPU of the session for the '
          'whole run, Deriza beside the bare calls; %d rounds, the order alternated' % (
              PASS_WINDOWS, PASS_RUNS))
    store(f, GENERAL_50_ONCE)
    codes = {}

    def run(path):
        make_opaque(owner)
        begin = session_cpu(session)
        elapsed, codes[path] = timed_run(f, path)
        return session_cpu(session) - begin, elapsed
    figures = alternated(PASS_RUNS, (deriza, pass_floor), run)
    for name, path in (('Deriza', deriza), ('floor', pass_floor)):
        print('   %-6s CPU %s ms; whole-process time %s ms; exit code %d' % (
            name, spread([cpu for cpu, _ in figures[path]]),
            spread([wall for _, wall in figures[path]]), codes[path]))
    print('   Deriza / floor, CPU: medians %.2f (goal <= 1.2)' % (
        statistics.median(cpu for cpu, _ in figures[deriza]) /
        statistics.median(cpu for cpu, _ in figures[pass_floor])))


def deriza_pass_seconds(f, deriza):
    """Median time of a single pass over windows already right, minus that of a
    run without a pass."""
    medians = {}
    for switch in ('True', 'False'):
        store(f, dict(GENERAL_50_ONCE, **{names.GENERAL_ENABLE: switch}))
        timed_run(f, deriza)  # makes every window right
        medians[switch] = statistics.median(timed_run(f, deriza)[0] for _ in range(3))
    return max(0.0, medians['True'] - medians['False'])


def floor_pass_seconds(f, right_floor):
    """Median time of the floor's single pass, which its exit code gives."""
    return statistics.median(f.run(right_floor, cwd=r'C:\Tools', timeout=120)
                             for _ in range(3)) / 1000.0


def repeating_figures(session, f, owner, marker, command, windows_path, watch):
    """Starts the repeating program, waits for its first pass to make the
    marker right, and watches it: CPU of the session and of the program's own
    process, and the time watched."""
    owner.reset(marker)
    # The command line as it stands: the floor's carries its pause.
    pid = f.command('spawn', command, r'C:\Tools')['pid']
    try:
        # The oldest window comes last in a pass.
        if not session.wait_for(lambda: owner.state(marker)['alpha'] == ALPHA_50, 120):
            raise SystemExit('the first pass of %s did not end within two minutes' % command)
        time.sleep(0.5)
        unix = unix_pid_of(session, windows_path)
        begin, own, start = session_cpu(session), process_cpu(unix), time.monotonic()
        time.sleep(watch)
        spent, own = session_cpu(session) - begin, process_cpu(unix) - own
        elapsed = time.monotonic() - start
    finally:
        f.kill(pid)
    return spent, own, elapsed


def bench_repeating(session, f, deriza, right_floor):
    print('6. A repeating pass over windows already right, passes one second apart: CPU of '
          'the session (less its idle CPU over the same time) and of the program itself, '
          'Deriza at rate 100 beside the least work repeating with the same pause; '
          'the order alternated from round to round')
    floor_command = '%s %d' % (right_floor, FLOOR_PAUSE_MS)
    for count in (PASS_WINDOWS, RATE_WINDOWS):
        watch = REPEAT_WATCH_SECONDS[count]
        owner = harness.Fixture(session)
        try:
            created = owner.create('HazeBenchWindow', count=count)
            store(f, GENERAL_50_ONCE)
            timed_run(f, deriza)  # every window right
            pass_seconds = {deriza: deriza_pass_seconds(f, deriza),
                            right_floor: floor_pass_seconds(f, right_floor)}
            store(f, GENERAL_50_RATE_100)
            idle = []

            def measure(path):
                if path == deriza:  # once a round: the session's idle CPU
                    begin = session_cpu(session)
                    time.sleep(watch)
                    idle.append((session_cpu(session) - begin) / watch)
                command = deriza if path == deriza else floor_command
                spent, own, elapsed = repeating_figures(session, f, owner, created[0], command,
                                                        path, watch)
                passes = elapsed / (1.0 + pass_seconds[path])
                net = spent - statistics.median(idle) * elapsed
                return net / passes, 100.0 * net / elapsed, 100.0 * own / elapsed
            figures = alternated(REPEAT_ROUNDS[count], (deriza, right_floor), measure)
        finally:
            owner.close()
        print('   %4d windows (%d rounds, %.0f s watched a run; a pass %.0f ms in Deriza, %.0f ms '
              'in the floor; session idle %s %% of a core):' % (
                  count, REPEAT_ROUNDS[count], watch, pass_seconds[deriza] * 1000, pass_seconds[right_floor] * 1000,
                  spread(idle, 100.0, 2)))
        for name, path in (('Deriza', deriza), ('floor', right_floor)):
            rows = figures[path]
            print('     %-6s session CPU a pass %s ms; session %s %% of a core; '
                  'own process %s %% of a core' % (
                      name, spread([r[0] for r in rows]), spread([r[1] for r in rows], 1.0, 2),
                      spread([r[2] for r in rows], 1.0, 2)))
        print('     Deriza / floor, session CPU a pass: medians %.2f (goals: <= 1.5 over %d '
              'windows; Deriza <= 0.4 %% of a core over %d)' % (
                  statistics.median(r[0] for r in figures[deriza]) /
                  statistics.median(r[0] for r in figures[right_floor]),
                  PASS_WINDOWS, RATE_WINDOWS))


def main():
    sys.stdout.reconfigure(line_buffering=True)
    options = sys.argv[1:]
    if '--only-passes' in options:
        bench_passes('--only-cpu' in options)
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
        start_menu = f.create(names.STARTMENU_CLASS)[0]
        f.create_desktop()
        f.create('HazeOrdinary', count=12)
        bench_start(session, f, deriza, floor, (f.wine_taskbar(), start_menu))
        if '--only-start' in options:
            return
        bench_memory(session, f, deriza)
        bench_pass(session, f, deriza)
    bench_size(deriza_unix)
    bench_passes()


def bench_passes(only_cpu=False):
    with harness.WineSession('applier-pass-bench') as session:
        f = session.fixture()
        deriza = session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        floors = [session.copy_in(harness.exe(name + '.exe'), r'C:\Tools')
                  for name in ('deriza_pass_floor', 'deriza_right_pass_floor')]
        for name in ('Deriza.exe', 'deriza_pass_floor.exe', 'deriza_right_pass_floor.exe'):
            session.set_version(name, 'winxp')
        if not only_cpu:
            # The windows' program, apart from the fixture that runs the programs.
            owner = harness.Fixture(session)
            try:
                owner.create('HazeBenchWindow', count=PASS_WINDOWS)
                bench_first_application(session, f, owner, deriza, floors[0])
            finally:
                owner.close()
        bench_repeating(session, f, deriza, floors[1])


if __name__ == '__main__':
    main()
