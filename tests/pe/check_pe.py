#!/usr/bin/env python3
"""Checks that shipped programs run on Windows 2000.

For every file given it reads the PE headers and the import tables and
reports each of these as a violation:

  * a machine other than i386, or a subsystem other than GUI;
  * a subsystem or operating system version above 5.0;
  * an import (ordinary or delay-loaded) from a DLL outside the fixed set;
  * an imported function that is not on the allow-list, or an import by
    ordinal that the allow-list does not name as DLL!#ordinal;
  * with --max-size N, a file larger than N bytes.

One line per file gives its size and headers, then one line per violation.
The exit status is 1 if there was any violation.

Usage: check_pe.py [--max-size N] [--allow-list FILE] FILE.exe [FILE.exe ...]
"""

import argparse
import os
import struct
import sys

MACHINE_I386 = 0x14C
SUBSYSTEM_GUI = 2
HIGHEST_VERSION = (5, 0)
ALLOWED_DLLS = ("KERNEL32", "USER32", "ADVAPI32", "SHLWAPI", "COMCTL32",
                "GDI32", "MSVCRT")
DEFAULT_ALLOW_LIST = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                  "windows2000_imports.txt")

SUBSYSTEM_NAMES = {1: "native", 2: "GUI", 3: "console", 9: "CE GUI",
                   10: "EFI application"}
DIRECTORY_IMPORT = 1
DIRECTORY_DELAY_IMPORT = 13
# Import tables this long are corrupt, and walking them would not end.
MOST_ENTRIES = 65536


class BadImage(Exception):
    """The file is not a PE image that can be read."""


def dll_key(name):
    """KERNEL32.dll, kernel32.DLL and KERNEL32 all name the same DLL."""
    name = name.upper()
    return name[:-4] if name.endswith(".DLL") else name


class Image:
    def __init__(self, data):
        self.data = data
        if self.u16(0) != 0x5A4D:
            raise BadImage("no MZ header")
        pe = self.u32(0x3C)
        if self.bytes_at(pe, 4) != b"PE\0\0":
            raise BadImage("no PE signature")
        coff = pe + 4
        self.machine = self.u16(coff)
        sections = self.u16(coff + 2)
        optional_size = self.u16(coff + 16)
        opt = coff + 20
        magic = self.u16(opt)
        if magic == 0x10B:
            self.pe32_plus = False
            directories_at = opt + 96
        elif magic == 0x20B:
            self.pe32_plus = True
            directories_at = opt + 112
        else:
            raise BadImage("unknown optional header magic 0x%X" % magic)
        self.image_base = (self.u64(opt + 24) if self.pe32_plus
                           else self.u32(opt + 28))
        self.os_version = (self.u16(opt + 40), self.u16(opt + 42))
        self.subsystem_version = (self.u16(opt + 48), self.u16(opt + 50))
        self.headers_size = self.u32(opt + 60)
        self.subsystem = self.u16(opt + 68)
        directory_count = self.u32(directories_at - 4)
        self.directories = []
        for i in range(min(directory_count, 16)):
            at = directories_at + 8 * i
            if at + 8 > opt + optional_size:
                break
            self.directories.append((self.u32(at), self.u32(at + 4)))
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            at = table + 40 * i
            virtual_size, rva, raw_size, raw_at = struct.unpack_from(
                "<IIII", self.bytes_at(at + 8, 16))
            self.sections.append((rva, max(virtual_size, raw_size), raw_at,
                                  raw_size))

    def bytes_at(self, offset, length):
        if offset < 0 or offset + length > len(self.data):
            raise BadImage("truncated at offset 0x%X" % offset)
        return self.data[offset:offset + length]

    def u16(self, offset):
        return struct.unpack("<H", self.bytes_at(offset, 2))[0]

    def u32(self, offset):
        return struct.unpack("<I", self.bytes_at(offset, 4))[0]

    def u64(self, offset):
        return struct.unpack("<Q", self.bytes_at(offset, 8))[0]

    def offset_of(self, rva):
        for start, size, raw_at, raw_size in self.sections:
            if start <= rva < start + size:
                if rva - start >= raw_size:
                    raise BadImage("RVA 0x%X has no file data" % rva)
                return raw_at + rva - start
        if rva < self.headers_size:
            return rva
        raise BadImage("RVA 0x%X is in no section" % rva)

    def string_at(self, rva):
        at = self.offset_of(rva)
        end = self.data.find(b"\0", at)
        if end < 0:
            raise BadImage("unterminated name at RVA 0x%X" % rva)
        return self.data[at:end].decode("latin-1")

    def directory(self, index):
        if index < len(self.directories):
            return self.directories[index]
        return (0, 0)

    def thunks(self, rva):
        """Yields each entry of a lookup table: a name or an ordinal (int)."""
        width = 8 if self.pe32_plus else 4
        flag = 1 << (width * 8 - 1)
        for i in range(MOST_ENTRIES):
            at = self.offset_of(rva + width * i)
            entry = self.u64(at) if self.pe32_plus else self.u32(at)
            if entry == 0:
                return
            if entry & flag:
                yield entry & 0xFFFF
            else:
                yield self.string_at((entry & 0x7FFFFFFF) + 2)
        raise BadImage("lookup table at RVA 0x%X does not end" % rva)

    def imports(self):
        """Returns (DLL name, [name or ordinal]) for each imported DLL."""
        rva, _ = self.directory(DIRECTORY_IMPORT)
        result = []
        if rva == 0:
            return result
        for i in range(MOST_ENTRIES):
            at = self.offset_of(rva + 20 * i)
            lookup, _, _, name, address = struct.unpack(
                "<IIIII", self.bytes_at(at, 20))
            if lookup == 0 and name == 0 and address == 0:
                return result
            result.append((self.string_at(name),
                           list(self.thunks(lookup or address))))
        raise BadImage("import directory does not end")

    def delay_imports(self):
        """Returns (DLL name, [name or ordinal]) for each delay-loaded DLL."""
        rva, _ = self.directory(DIRECTORY_DELAY_IMPORT)
        result = []
        if rva == 0:
            return result
        for i in range(MOST_ENTRIES):
            at = self.offset_of(rva + 32 * i)
            fields = struct.unpack("<8I", self.bytes_at(at, 32))
            attributes, name, names_table = fields[0], fields[1], fields[4]
            if name == 0:
                return result
            # Old linkers wrote addresses instead of RVAs (attribute bit 0).
            base = 0 if attributes & 1 else self.image_base
            result.append((self.string_at(name - base),
                           list(self.thunks(names_table - base))
                           if names_table else []))
        raise BadImage("delay import directory does not end")


def read_allow_list(path):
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


def check_file(path, allowed, max_size):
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
    parser.add_argument("files", nargs="+", metavar="FILE.exe")
    args = parser.parse_args(argv)
    try:
        allowed = read_allow_list(args.allow_list)
    except (OSError, ValueError) as error:
        print("allow-list: %s" % error)
        return 2
    for dll, _ in sorted(allowed):
        if dll not in ALLOWED_DLLS:
            print("allow-list: %s is not one of %s" % (dll,
                                                       ", ".join(ALLOWED_DLLS)))
            return 2
    violations = sum(check_file(path, allowed, args.max_size)
                     for path in args.files)
    if violations:
        print("%d violation(s)" % violations)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
