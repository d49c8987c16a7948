#!/usr/bin/env python3
"""Checks that shipped programs run on Windows 2000.

For every file given it reads the PE headers and the import tables and
reports each of these as a violation:

  * a machine other than i386, or a subsystem other than GUI;
  * a subsystem or operating system version above 5.0;
  * a relocation table kept (IMAGE_FILE_RELOCS_STRIPPED not set), or the
    image marked to load at any base (dynamic base): the programs are built
    for their preferred base, where Windows always loads an EXE;
  * an import (ordinary or delay-loaded) from a DLL outside the fixed set;
  * an imported function that is not on the allow-list, or an import by
    ordinal that the allow-list does not name as DLL!#ordinal;
  * with --forbid FILE, an imported function that the file names, though
    the allow-list has it (a program that must not call it);
  * with --max-size N, a file larger than N bytes.

One line per file gives its size and headers, then one line per violation.
The exit status is 1 if there was any violation.

Usage: check_pe.py [--max-size N] [--allow-list FILE] [--forbid FILE]
                   FILE.exe [FILE.exe ...]
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from pe_image import (DLL_DYNAMIC_BASE, FILE_RELOCS_STRIPPED,  # noqa: E402
                      MACHINE_I386, BadImage, Image)

SUBSYSTEM_GUI = 2
HIGHEST_VERSION = (5, 0)
ALLOWED_DLLS = ("KERNEL32", "USER32", "ADVAPI32", "SHLWAPI", "COMCTL32",
                "GDI32")
DEFAULT_ALLOW_LIST = os.path.join(HERE, "windows2000_imports.txt")

SUBSYSTEM_NAMES = {1: "native", 2: "GUI", 3: "console", 9: "CE GUI",
                   10: "EFI application"}


def dll_key(name):
    """KERNEL32.dll, kernel32.DLL and KERNEL32 all name the same DLL."""
    name = name.upper()
    return name[:-4] if name.endswith(".DLL") else name


def read_function_list(path):
    """Returns the set of (DLL, function) pairs; ordinals are '#N'."""
    allowed = set()
    with open(path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            dll, bang, function = line.partition("!")
            if not bang or not dll or not function:
                raise ValueError("%s:%d: not DLL!Function: %r"
                                 % (path, number, line))
            allowed.add((dll_key(dll), function))
    return allowed


def version_text(version):
    return "%d.%d" % version


def check_file(path, allowed, forbidden, max_size):
    """Prints the file's line and its violations; returns their number."""
    name = os.path.basename(path)
    try:
        with open(path, "rb") as stream:
            data = stream.read()
    except OSError as error:
        print("%s: cannot be read: %s" % (path, error.strerror))
        return 1
    violations = []
    try:
        image = Image(data)
        tables = [("import", image.imports()),
                  ("delay-load import", image.delay_imports())]
    except BadImage as error:
        print("%s: %d bytes" % (name, len(data)))
        print("%s: VIOLATION: not a readable PE image: %s" % (name, error))
        return 1

    functions = sum(len(entries) for _, table in tables
                    for _, entries in table)
    print("%s: %d bytes, machine 0x%X, subsystem %s, subsystem version %s, "
          "OS version %s, %d DLLs, %d functions imported"
          % (name, len(data), image.machine,
             SUBSYSTEM_NAMES.get(image.subsystem, str(image.subsystem)),
             version_text(image.subsystem_version),
             version_text(image.os_version),
             sum(len(table) for _, table in tables), functions))

    if max_size is not None and len(data) > max_size:
        violations.append("%d bytes is over the limit of %d bytes"
                          % (len(data), max_size))
    if image.machine != MACHINE_I386:
        violations.append("machine 0x%X is not i386 (0x14C)" % image.machine)
    if image.subsystem != SUBSYSTEM_GUI:
        violations.append("subsystem %s is not GUI (2)" % SUBSYSTEM_NAMES.get(
            image.subsystem, str(image.subsystem)))
    for what, version in (("subsystem version", image.subsystem_version),
                          ("OS version", image.os_version)):
        if version > HIGHEST_VERSION:
            violations.append("%s %s is above %s" % (
                what, version_text(version), version_text(HIGHEST_VERSION)))
    if not image.characteristics & FILE_RELOCS_STRIPPED:
        violations.append("relocations not stripped (characteristics 0x%04X)"
                          % image.characteristics)
    if image.dll_characteristics & DLL_DYNAMIC_BASE:
        violations.append("dynamic base set (DLL characteristics 0x%04X)"
                          % image.dll_characteristics)
    for kind, table in tables:
        for dll, entries in table:
            key = dll_key(dll)
            if key not in ALLOWED_DLLS:
                outside = "%s from a DLL outside %s" % (
                    kind, ", ".join(ALLOWED_DLLS))
                violations.extend("%s!%s: %s" % (dll, entry_text(entry),
                                                 outside)
                                  for entry in entries)
                if not entries:
                    violations.append("%s: %s" % (dll, outside))
                continue
            for entry in entries:
                if (key, entry_text(entry)) in forbidden:
                    violations.append("%s!%s: %s of a function forbidden to "
                                      "this program" % (dll, entry_text(entry),
                                                        kind))
                    continue
                if (key, entry_text(entry)) in allowed:
                    continue
                reason = ("by ordinal, not on the allow-list"
                          if isinstance(entry, int)
                          else "not on the Windows 2000 allow-list")
                violations.append("%s!%s: %s %s" % (
                    dll, entry_text(entry), kind, reason))
    for violation in violations:
        print("%s: VIOLATION: %s" % (name, violation))
    return len(violations)


def entry_text(entry):
    return ("#%d" % entry) if isinstance(entry, int) else entry


def main(argv):
    parser = argparse.ArgumentParser(
        description="Checks that PE programs run on Windows 2000.")
    parser.add_argument("--max-size", type=int, metavar="N",
                        help="fail for a file larger than N bytes")
    parser.add_argument("--allow-list", default=DEFAULT_ALLOW_LIST,
                        metavar="FILE",
                        help="DLL!Function lines (default: %(default)s)")
    parser.add_argument("--forbid", metavar="FILE",
                        help="DLL!Function lines this program must not import")
    parser.add_argument("files", nargs="+", metavar="FILE.exe")
    args = parser.parse_args(argv)
    try:
        allowed = read_function_list(args.allow_list)
        forbidden = (read_function_list(args.forbid) if args.forbid
                     else set())
    except (OSError, ValueError) as error:
        print("function list: %s" % error)
        return 2
    for dll, _ in sorted(allowed):
        if dll not in ALLOWED_DLLS:
            print("allow-list: %s is not one of %s" % (dll,
                                                       ", ".join(ALLOWED_DLLS)))
            return 2
    violations = sum(check_file(path, allowed, forbidden,
                                 args.max_size)
                     for path in args.files)
    if violations:
        print("%d violation(s)" % violations)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
