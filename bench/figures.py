"""What the benchmarks share: a program and its floor run alternately, figures
printed with their minimum, median and maximum beside their goal, and the CPU
of the processes of a Wine session.

A program that has ended is counted by its own times: the benchmark makes
itself the subreaper of its descendants (PR_SET_CHILD_SUBREAPER), so that a
Wine process, which Wine starts through a fork that ends at once, becomes its
child once orphaned and stays a zombie until the benchmark reaps it with
wait4, whose resource usage holds the process's whole CPU, its threads' that
ended included.
"""

import ctypes
import os
import statistics
import time

PR_SET_CHILD_SUBREAPER = 36
CLOCK_TICKS = os.sysconf('SC_CLK_TCK')


def alternated(rounds, programs, measure):
    """measure(program) for each program in every round, the order swapped from
    one round to the next; the figures of each program in a list."""
    figures = {program: [] for program in programs}
    for turn in range(rounds):
        for program in (programs if turn % 2 == 0 else programs[::-1]):
            figures[program].append(measure(program))
    return figures


def spread(values, scale=1000.0, digits=1):
    """Minimum, median and maximum, in milliseconds unless told."""
    return 'min %.*f, median %.*f, max %.*f' % (
        digits, min(values) * scale, digits, statistics.median(values) * scale,
        digits, max(values) * scale)


def verdict(met):
    return '' if met else '  MISSES GOAL'


def at_most(figure, goal, text):
    """The figure's text with the goal beside it, and MISSES GOAL where the
    figure is above it."""
    return '%s (goal <= %s)%s' % (text, goal, verdict(figure <= goal))


def ratio(label, program_figures, floor_figures, goal):
    """The program's median over the floor's, beside its goal."""
    value = statistics.median(program_figures) / statistics.median(floor_figures)
    return at_most(value, goal, '%s: medians %.2f' % (label, value))


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), 'prctl(PR_SET_CHILD_SUBREAPER)')


def _stat(pid):
    """(name, the fields after it) of /proc/PID/stat."""
    with open('/proc/%d/stat' % pid) as stat:
        text = stat.read()
    return text[text.index('(') + 1:text.rindex(')')], text.rsplit(')', 1)[1].split()


def clock_now():
    """The time since boot in clock ticks, as /proc/PID/stat gives a start."""
    with open('/proc/uptime') as uptime:
        return int(float(uptime.read().split()[0]) * CLOCK_TICKS)


def ended_cpu(program_name, since, timeout=30):
    """The CPU seconds of the ended process that ran the Windows program file
    program_name and started at clock_now() `since` or later, reaped now with
    every older one of that name; waits for it to become a zombie, at most
    timeout seconds. The kernel keeps the first 15 bytes of its name."""
    wanted, me = program_name[:15], os.getpid()
    deadline = time.monotonic() + timeout
    while True:
        ended = []
        for entry in os.listdir('/proc'):
            if not entry.isdigit():
                continue
            try:
                name, fields = _stat(int(entry))
            except OSError:
                continue
            if name == wanted and fields[0] == 'Z' and int(fields[1]) == me:
                ended.append((int(fields[19]), int(entry)))
        found = None
        for start, pid in ended:
            _pid, _status, usage = os.wait4(pid, 0)
            if start >= since:
                found = usage.ru_utime + usage.ru_stime
        if found is not None:
            return found
        if time.monotonic() >= deadline:
            raise SystemExit('no ended process of %s within %d s' % (program_name, timeout))
        time.sleep(0.01)


def process_cpu(pid):
    """CPU seconds spent so far by a running process, in clock ticks."""
    fields = _stat(pid)[1]
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def threads_cpu(pid):
    """CPU seconds spent so far by the running threads of a process, to the
    nanosecond (the scheduler's own count)."""
    total = 0
    for task in os.listdir('/proc/%d/task' % pid):
        with open('/proc/%d/task/%s/schedstat' % (pid, task)) as schedstat:
            total += int(schedstat.read().split()[0])
    return total / 1e9


def session_pids(session):
    """The processes of the session's prefix, each with its name."""
    marker = b'WINEPREFIX=' + session.prefix.encode() + b'\0'
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/environ' % entry, 'rb') as environ:
                if marker not in environ.read():
                    continue
            found.append((int(entry), _stat(int(entry))[0]))
        except OSError:
            continue
    return found


def wineserver_pid(session):
    for pid, name in session_pids(session):
        if name.startswith('wineserver'):
            return pid
    raise SystemExit("the session's wineserver was not found")


def unix_pid_of(session, program_name, timeout=10):
    """The running process of the Windows program file program_name in the
    session, looked for at most timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        for pid, name in session_pids(session):
            if name == program_name[:15]:
                return pid
        if time.monotonic() >= deadline:
            raise SystemExit('the process of %s was not found' % program_name)
        time.sleep(0.005)


def memory_kib(pid):
    """(private, working set) in KiB: Private_Clean + Private_Dirty of
    /proc/PID/smaps_rollup, and VmRSS."""
    with open('/proc/%d/smaps_rollup' % pid) as rollup:
        fields = dict(line.split(':', 1) for line in rollup if ':' in line)
    private = sum(int(fields[k].split()[0]) for k in ('Private_Clean', 'Private_Dirty'))
    return private, int(fields['Rss'].split()[0])
