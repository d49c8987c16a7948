"""The command line of a checker that takes one path: its failures printed,
each on a line of its own, then a summary; exit code 1 when any failed, 2 for
a wrong command line (the checker's usage printed)."""

import sys


def run(usage, argv, failures, summary):
    """failures(path) lists the failures; summary(path, count) is the last line."""
    if len(argv) != 2:
        sys.stderr.write(usage)
        return 2
    found = failures(argv[1])
    for failure in found:
        print('FAILED: ' + failure)
    print(summary(argv[1], len(found)))
    return 1 if found else 0
