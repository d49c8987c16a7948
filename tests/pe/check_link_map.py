#!/usr/bin/env python3
"""Fails the build of a shipped program that would need start-up code.

The programs start at an entry of their own that calls WinMain and nothing
before it, so a static constructor or destructor would silently never run.
In the linker's map (-Wl,-Map) this reports, with the file it came from:

  * an input section of constructors or destructors (.ctors, .dtors and
    their kin) or of the C run-time's initialiser tables (.CRT$...) that
    holds any bytes;
  * a library member linked for a function that registers a destructor to
    run at the process's end (atexit and its kind), as a function-local
    static object with a destructor does at its first use.

Usage: check_link_map.py FILE.map
"""

import re
import sys

START_UP_SECTION = re.compile(
    r"^(\.(ctors?|dtors?|init_array|fini_array)(\..*)?|\.CRT\$.*)$")
EXIT_REGISTRATIONS = ("atexit", "_onexit", "__cxa_atexit", "__dllonexit")

# An input section: its name, then (on the same line or the next when the name
# is long) its address, size and file.
SECTION = re.compile(r"^ (\S+)(?:\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(.+))?$")
PLACEMENT = re.compile(r"^\s+0x[0-9a-fA-F]+\s+0x([0-9a-fA-F]+)\s+(.+)$")
# The second line of a library member's entry: who asked, and for what.
REFERENCE = re.compile(r"^\s+(.+) \((.+)\)$")


def findings(lines):
    """Yields one text per constructor, destructor or exit registration."""
    part = None
    pending = None
    for line in lines:
        line = line.rstrip("\n")
        if line.startswith("Archive member included"):
            part = "members"
            continue
        if line.startswith("Discarded input sections"):
            part = "discarded"
            continue
        if line.startswith("Linker script and memory map"):
            part = "map"
            continue
        if part == "members":
            reference = REFERENCE.match(line)
            if reference and reference.group(2) in EXIT_REGISTRATIONS:
                yield "%s calls %s: a destructor registered for the process's end" % (
                    reference.group(1), reference.group(2))
        elif part == "map":
            if pending is not None:
                placement = PLACEMENT.match(line)
                if placement:
                    yield from sized(pending, placement.group(1), placement.group(2))
                pending = None
                continue
            section = SECTION.match(line)
            if not section or not START_UP_SECTION.match(section.group(1)):
                continue
            if section.group(2) is None:
                pending = section.group(1)
            else:
                yield from sized(section.group(1), section.group(2), section.group(3))


def sized(name, size, origin):
    if int(size, 16) != 0:
        yield "%s: %s of 0x%s bytes, which nothing runs" % (origin.strip(), name, size)


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip().splitlines()[-1])
        return 2
    try:
        with open(argv[0], encoding="utf-8", errors="replace") as lines:
            found = list(findings(lines))
    except OSError as error:
        print("%s: cannot be read: %s" % (argv[0], error.strerror))
        return 2
    for finding in found:
        print("%s: VIOLATION: %s" % (argv[0], finding))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
