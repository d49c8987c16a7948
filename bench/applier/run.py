#!/usr/bin/env python3
"""Figures of Deriza, printed beside their goals (MISSES GOAL where one is
missed); nothing is judged by a test. Each figure stands beside its floor, a
program that makes the same change with the bare Win32 calls; the two run
alternately, the order swapped from round to round, and each is printed with
its minimum, median and maximum.

1. The log-on start: whole-process time and the CPU of Deriza's own process
   against the floor program (deriza_floor) under a warm Wine, the taskbar and
   the start menu made opaque before every run, as at log-on.
2. Working set with a 10 ms rate after about 100 and about 1000 passes.
3. Size of Deriza.exe and the functions it imports.
4. A first application of the all-windows pass over the windows of another
   program (deriza_window_farm): 100, 1000 and 5000 windows of one thread, and
   1000 windows over 16, 64 and 200 threads, hidden and shown. The CPU of
   Deriza's own process, and beside it that of the prefix's wineserver over
   the same run (Windows' side of a change of another process's window),
   against the bare calls (deriza_pass_floor).
5. A repeating pass over windows already right, at rate 100 (passes one
   second apart), beside the least work (deriza_right_pass_floor repeating
   with the same pause): CPU of the session per pass over 1000 windows, and
   the share of a core over 100 windows.

Every all-windows figure is taken at General_Percents 50 in Windows XP mode.
A process's own CPU is that of its whole life, read once it has ended (see
bench/figures.py). Runs against the Windows build in HAZE_WIN_BUILD (default
build/win); Deriza, the floors, deriza_window_farm and fixture must be built
there.
Usage: python3 bench/applier/run.py [--only-start | --only-passes [--only-cpu]]
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, '..', '..', 'tests')
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import figures as fig  # noqa: E402
import harness  # noqa: E402
import names  # noqa: E402
import pe_image  # noqa: E402

BOTH_TARGETS = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '70',
                names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '75'}
RUNS = 15
PASS_RUNS = 9
SIZE_GOAL = 16 * 1024
START_GOAL = 1.05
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


def program_name(path):
    return path.rsplit('\\', 1)[-1]


def measured_run(f, server, path):
    """One run of the program to its end: (whole-process time, CPU of its own
    process, CPU of the wineserver meanwhile), and its exit code."""
    since, served = fig.clock_now(), fig.threads_cpu(server)
    elapsed, code = timed_run(f, path)
    served = fig.threads_cpu(server) - served
    return (elapsed, fig.ended_cpu(program_name(path), since), served), code


def print_rows(rows, names_and_paths, indent='   '):
    """The three figures of measured_run for each program."""
    for name, path in names_and_paths:
        runs = rows[path]
        print('%s%-6s whole-process %s ms; own CPU %s ms; wineserver CPU %s ms' % (
            indent, name, fig.spread([r[0] for r in runs]), fig.spread([r[1] for r in runs]),
            fig.spread([r[2] for r in runs])))


def bench_start(session, f, deriza, floor, shell_windows):
    print('1. The log-on start: Deriza against the floor (both targets stored, winxp), the '
          'taskbar and the start menu made opaque before every run; %d rounds, the order '
          'alternated' % RUNS)
    store(f, BOTH_TARGETS)
    server = fig.wineserver_pid(session)

    def run(path):
        for hwnd in shell_windows:
            f.reset(hwnd)
        figures, code = measured_run(f, server, path)
        if code != 2:
            raise SystemExit('%s answered %d instead of 2' % (path, code))
        return figures
    fig.alternated(3, (deriza, floor), run)  # warm the prefix, the page cache and the server
    rows = fig.alternated(RUNS, (deriza, floor), run)
    print_rows(rows, (('Deriza', deriza), ('floor', floor)))
    for index, figure in ((0, 'whole-process time'), (1, 'own CPU')):
        print('   ' + fig.ratio('Deriza / floor, %s' % figure, [r[index] for r in rows[deriza]],
                                [r[index] for r in rows[floor]], START_GOAL))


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


def bench_memory(session, f, deriza):
    windows = len(f.enum())
    period = RATE_MS / 1000 + max(0.0, pass_time(f, deriza, PASS_RUNS))
    print('2. Working set with a 10 ms rate, %d top-level windows: about %.1f ms a pass '
          '(the pause plus a measured single pass), so passes are counted by time' % (
              windows, period * 1000))
    store(f, {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '1', names.GENERAL_PERCENTS: '40'})
    since = fig.clock_now()
    pid = f.spawn(deriza, cwd=r'C:\Tools')
    try:
        unix_pid = fig.unix_pid_of(session, program_name(deriza))
        start = time.monotonic()
        samples = []
        for passes in MEMORY_PASSES:
            time.sleep(max(0.0, start + passes * period - time.monotonic()))
            _private, rss = fig.memory_kib(unix_pid)
            samples.append(rss)
            print('   after about %5d passes (%.1f s): working set %d KiB' % (
                passes, time.monotonic() - start, rss))
        if f.wait(pid, 0) is not None:
            print('   Deriza ended by itself')
        growth = samples[-1] - samples[0]
        print('   growth %+d KiB (goal: none)%s' % (growth, fig.verdict(growth <= 0)))
    finally:
        f.kill(pid)
        fig.ended_cpu(program_name(deriza), since)


def bench_size(deriza_unix):
    size = os.path.getsize(deriza_unix)
    print('3. ' + fig.at_most(size, SIZE_GOAL, 'Deriza.exe: %d bytes (%.1f KiB)' % (
        size, size / 1024)))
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
# The first application: (windows, threads) of the farm, each hidden and shown.
FARMS = ((100, 1), (1000, 1), (5000, 1), (1000, 16), (1000, 64), (1000, 200))
FIRST_ROUNDS = 3
# Own CPU against the bare calls: windows of one thread, and of several, whose
# threads are each asked whether they answer.
FIRST_GOALS = {'one thread': 1.2, 'threads': 1.5}
FARM_READY = r'C:\farm-ready'
FARM_SECONDS = 300
# Wine opens an X connection for every thread that has a window: room for the
# farm's 200 threads beside the session's own.
FARM_X_CLIENTS = 1024
# Rounds, and seconds watched a run: long enough for several passes of a
# second, and for the clock ticks of a share of a core well under 1 %.
REPEAT_ROUNDS = {PASS_WINDOWS: 5, RATE_WINDOWS: 3}
REPEAT_WATCH_SECONDS = {PASS_WINDOWS: 10, RATE_WINDOWS: 30}
REPEAT_GOALS = {PASS_WINDOWS: 1.1, RATE_WINDOWS: 0.4}


def session_cpu(session):
    """CPU seconds spent so far by every running process of the session's prefix."""
    total = 0
    for pid, _name in fig.session_pids(session):
        try:
            total += fig.process_cpu(pid)
        except OSError:
            continue
    return total


def start_farm(session, f, farm, windows, threads, shown):
    """The farm's windows made, opaque; its pid and when it started."""
    ready = session.unix_path(FARM_READY)
    if os.path.exists(ready):
        os.remove(ready)
    since = fig.clock_now()
    pid = f.command('spawn', '%s %d %d %d %s' % (farm, windows, threads, shown, FARM_READY),
                    r'C:\Tools')['pid']
    if not harness.wait_for(lambda: os.path.exists(ready) or f.wait(pid, 0) is not None,
                            FARM_SECONDS, interval=0.1) or not os.path.exists(ready):
        raise SystemExit('the farm of %d windows over %d threads did not make them within %d s'
                         % (windows, threads, FARM_SECONDS))
    return pid, since


def end_farm(f, farm, started):
    pid, since = started
    f.kill(pid)
    fig.ended_cpu(program_name(farm), since)


def bench_first_application(session, f, deriza, pass_floor, farm):
    print('4. A first application over the windows of another program: Deriza beside the '
          'bare calls, %d rounds a case, the order alternated; the windows made anew and '
          'opaque for every run' % FIRST_ROUNDS)
    store(f, GENERAL_50_ONCE)
    server = fig.wineserver_pid(session)
    for windows, threads in FARMS:
        for shown in (0, 1):
            codes = {deriza: set(), pass_floor: set()}

            def run(path):
                started = start_farm(session, f, farm, windows, threads, shown)
                try:
                    figures, code = measured_run(f, server, path)
                finally:
                    end_farm(f, farm, started)
                codes[path].add(code)
                return figures
            rows = fig.alternated(FIRST_ROUNDS, (deriza, pass_floor), run)
            print('   %d windows over %d thread%s, %s; exit codes: Deriza %s, floor %s' % (
                windows, threads, '' if threads == 1 else 's', 'shown' if shown else 'hidden',
                sorted(codes[deriza]), sorted(codes[pass_floor])))
            print_rows(rows, (('Deriza', deriza), ('floor', pass_floor)), '     ')
            print('     ' + fig.ratio('Deriza / floor, own CPU', [r[1] for r in rows[deriza]],
                                      [r[1] for r in rows[pass_floor]],
                                      FIRST_GOALS['one thread' if threads == 1 else 'threads']))
            wineserver = (statistics.median(r[2] for r in rows[deriza]) /
                          max(1e-9, statistics.median(r[2] for r in rows[pass_floor])))
            print('     Deriza / floor, wineserver CPU: medians %.2f (shown beside it; no goal)'
                  % wineserver)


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
    since = fig.clock_now()
    pid = f.command('spawn', command, r'C:\Tools')['pid']
    try:
        # The oldest window comes last in a pass.
        if not session.wait_for(lambda: owner.state(marker)['alpha'] == ALPHA_50, 120):
            raise SystemExit('the first pass of %s did not end within two minutes' % command)
        time.sleep(0.5)
        unix = fig.unix_pid_of(session, program_name(windows_path))
        begin, own, start = session_cpu(session), fig.process_cpu(unix), time.monotonic()
        time.sleep(watch)
        spent, own = session_cpu(session) - begin, fig.process_cpu(unix) - own
        elapsed = time.monotonic() - start
    finally:
        f.kill(pid)
        fig.ended_cpu(program_name(windows_path), since)
    return spent, own, elapsed


def bench_repeating(session, f, deriza, right_floor):
    print('5. A repeating pass over windows already right, passes one second apart: CPU of '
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
            rows = fig.alternated(REPEAT_ROUNDS[count], (deriza, right_floor), measure)
        finally:
            owner.close()
        print('   %4d windows (%d rounds, %.0f s watched a run; a pass %.0f ms in Deriza, %.0f ms '
              'in the floor; session idle %s %% of a core):' % (
                  count, REPEAT_ROUNDS[count], watch, pass_seconds[deriza] * 1000,
                  pass_seconds[right_floor] * 1000, fig.spread(idle, 100.0, 2)))
        for name, path in (('Deriza', deriza), ('floor', right_floor)):
            print('     %-6s session CPU a pass %s ms; session %s %% of a core; '
                  'own process %s %% of a core' % (
                      name, fig.spread([r[0] for r in rows[path]]),
                      fig.spread([r[1] for r in rows[path]], 1.0, 2),
                      fig.spread([r[2] for r in rows[path]], 1.0, 2)))
        if count == PASS_WINDOWS:
            print('     ' + fig.ratio('Deriza / floor, session CPU a pass',
                                      [r[0] for r in rows[deriza]],
                                      [r[0] for r in rows[right_floor]], REPEAT_GOALS[count]))
        else:
            share = statistics.median(r[1] for r in rows[deriza])
            print('     ' + fig.at_most(share, REPEAT_GOALS[count],
                                        'Deriza, session: median %.2f %% of a core' % share))


def main():
    sys.stdout.reconfigure(line_buffering=True)
    fig.become_subreaper()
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
    bench_size(deriza_unix)
    bench_passes()


def bench_passes(only_cpu=False):
    with harness.WineSession('applier-pass-bench', max_clients=FARM_X_CLIENTS) as session:
        f = session.fixture()
        programs = {name: session.copy_in(harness.exe(name + '.exe'), r'C:\Tools')
                    for name in ('Deriza', 'deriza_pass_floor', 'deriza_right_pass_floor',
                                 'deriza_window_farm')}
        for name in programs:
            session.set_version(name + '.exe', 'winxp')
        if not only_cpu:
            bench_first_application(session, f, programs['Deriza'],
                                    programs['deriza_pass_floor'], programs['deriza_window_farm'])
        bench_repeating(session, f, programs['Deriza'], programs['deriza_right_pass_floor'])


if __name__ == '__main__':
    main()
