#!/usr/bin/env python3
"""Self-test of check_pe.py on small PE images built here, byte by byte."""

import os
import struct
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_pe.py")
ALLOW_LIST = os.path.join(HERE, "windows2000_imports.txt")
REGISTRY_WRITES = os.path.join(HERE, "registry_writes.txt")

FILE_ALIGNMENT = 0x200
SECTION_RVA = 0x1000


class Section:
    """The bytes of the one section, addressed by RVA."""

    def __init__(self):
        self.data = bytearray()

    def put(self, data):
        rva = SECTION_RVA + len(self.data)
        self.data += data
        if len(self.data) % 2:
            self.data += b"\0"
        return rva

    def patch(self, rva, data):
        at = rva - SECTION_RVA
        self.data[at:at + len(data)] = data


def lookup_table(section, entries, wide):
    """Puts a name or ordinal table for entries; returns its RVA."""
    width, flag = (8, 1 << 63) if wide else (4, 1 << 31)
    thunks = []
    for entry in entries:
        if isinstance(entry, int):
            thunks.append(flag | entry)
        else:
            thunks.append(section.put(b"\0\0" + entry.encode() + b"\0"))
    packing = "<%d%s" % (len(thunks) + 1, "Q" if wide else "I")
    return section.put(struct.pack(packing, *thunks, 0)), width


def build_pe(machine=0x14C, subsystem=2, subsystem_version=(5, 0),
             os_version=(5, 0), imports=(("KERNEL32.dll", ["GetVersionExA"]),),
             delay_imports=(), characteristics=0x0103, dll_characteristics=0):
    """Returns the bytes of a PE image whose one section holds the imports."""
    wide = machine == 0x8664
    section = Section()
    import_rva = section.put(bytes(20 * (len(imports) + 1)))
    for i, (dll, entries) in enumerate(imports):
        name = section.put(dll.encode() + b"\0")
        names, _ = lookup_table(section, entries, wide)
        addresses, _ = lookup_table(section, entries, wide)
        section.patch(import_rva + 20 * i,
                      struct.pack("<5I", names, 0, 0, name, addresses))
    delay_rva = 0
    if delay_imports:
        delay_rva = section.put(bytes(32 * (len(delay_imports) + 1)))
        for i, (dll, entries) in enumerate(delay_imports):
            name = section.put(dll.encode() + b"\0")
            handle = section.put(bytes(8))
            names, _ = lookup_table(section, entries, wide)
            addresses, _ = lookup_table(section, entries, wide)
            section.patch(delay_rva + 32 * i, struct.pack(
                "<8I", 1, name, handle, addresses, names, 0, 0, 0))
    raw_size = -(-len(section.data) // FILE_ALIGNMENT) * FILE_ALIGNMENT
    section.data += bytes(raw_size - len(section.data))

    directories = [(0, 0)] * 16
    directories[1] = (import_rva, 20 * (len(imports) + 1))
    if delay_rva:
        directories[13] = (delay_rva, 32 * (len(delay_imports) + 1))
    versions = struct.pack("<6H", os_version[0], os_version[1], 0, 0,
                           subsystem_version[0], subsystem_version[1])
    image_size = SECTION_RVA + 0x1000 * (-(-raw_size // 0x1000))
    tail = struct.pack("<IIIIHH", 0, image_size, FILE_ALIGNMENT, 0,
                       subsystem, dll_characteristics)
    if wide:
        optional = (struct.pack("<HBBIIIIIQII", 0x20B, 2, 30, 0, raw_size, 0,
                                SECTION_RVA, SECTION_RVA, 0x140000000,
                                0x1000, FILE_ALIGNMENT)
                    + versions + tail + struct.pack("<4QII", 0, 0, 0, 0, 0,
                                                    16))
    else:
        optional = (struct.pack("<HBBIIIIIIIII", 0x10B, 2, 30, 0, raw_size, 0,
                                SECTION_RVA, SECTION_RVA, SECTION_RVA,
                                0x400000, 0x1000, FILE_ALIGNMENT)
                    + versions + tail + struct.pack("<6I", 0, 0, 0, 0, 0, 16))
    optional += b"".join(struct.pack("<II", *d) for d in directories)
    coff = struct.pack("<HHIIIHH", machine, 1, 0, 0, 0, len(optional),
                       characteristics)
    section_header = struct.pack("<8sIIIIIIHHI", b".idata", raw_size,
                                 SECTION_RVA, raw_size, FILE_ALIGNMENT,
                                 0, 0, 0, 0, 0xC0000040)
    dos = bytearray(64)
    dos[0:2] = b"MZ"
    dos[0x3C:0x40] = struct.pack("<I", 64)
    headers = bytes(dos) + b"PE\0\0" + coff + optional + section_header
    assert len(headers) <= FILE_ALIGNMENT
    return headers + bytes(FILE_ALIGNMENT - len(headers)) + bytes(section.data)


# (name, image arguments, expected status, text expected in the output)
CASES = [
    ("kernel32 GetVersionExA", {}, 0, "machine 0x14C, subsystem GUI"),
    ("DLL name in any case",
     {"imports": [("kernel32.DLL", ["GetVersionExA"]),
                  ("Shlwapi.DLL", ["PathFileExistsW"])]}, 0, "2 DLLs"),
    ("older subsystem version", {"subsystem_version": (4, 0)}, 0,
     "subsystem version 4.0"),
    ("console subsystem", {"subsystem": 3}, 1, "subsystem console is not GUI"),
    ("subsystem version 6.0", {"subsystem_version": (6, 0)}, 1,
     "subsystem version 6.0 is above 5.0"),
    ("subsystem version 5.1", {"subsystem_version": (5, 1)}, 1,
     "subsystem version 5.1 is above 5.0"),
    ("OS version 6.0", {"os_version": (6, 0)}, 1,
     "OS version 6.0 is above 5.0"),
    ("x64 image", {"machine": 0x8664}, 1, "machine 0x8664 is not i386"),
    ("DLL outside the set", {"imports": [("KERNEL32.dll", ["GetVersionExA"]),
                                         ("WS2_32.dll", ["socket"])]}, 1,
     "WS2_32.dll!socket: import from a DLL outside"),
    ("the C run-time", {"imports": [("msvcrt.dll", ["memcpy"])]}, 1,
     "msvcrt.dll!memcpy: import from a DLL outside"),
    ("relocation table kept", {"characteristics": 0x0102}, 1,
     "relocations not stripped (characteristics 0x0102)"),
    ("dynamic base", {"dll_characteristics": 0x0140}, 1,
     "dynamic base set (DLL characteristics 0x0140)"),
    ("data execution prevention only", {"dll_characteristics": 0x0100}, 0,
     "subsystem GUI"),
    ("function not listed", {"imports": [("KERNEL32.dll", ["GetTickCount64"])]},
     1, "KERNEL32.dll!GetTickCount64: import not on the Windows 2000"),
    ("XP-only function", {"imports": [("USER32.dll",
                                       ["GetLayeredWindowAttributes"])]}, 1,
     "USER32.dll!GetLayeredWindowAttributes: import not on"),
    ("function names keep their case",
     {"imports": [("KERNEL32.dll", ["getversionexa"])]}, 1,
     "KERNEL32.dll!getversionexa: import not on"),
    ("import by ordinal", {"imports": [("COMCTL32.dll", [17])]}, 1,
     "COMCTL32.dll!#17: import by ordinal"),
    ("delay-load of a DLL outside the set",
     {"delay_imports": [("UxTheme.dll", ["SetWindowTheme"])]}, 1,
     "UxTheme.dll!SetWindowTheme: delay-load import from a DLL outside"),
    ("delay-load of a function not listed",
     {"delay_imports": [("USER32.dll", ["SetLayeredWindowAttributes"])]}, 1,
     "USER32.dll!SetLayeredWindowAttributes: delay-load import not on"),
    ("delay-load of a listed function",
     {"delay_imports": [("SHLWAPI.dll", ["PathFileExistsW"])]}, 0,
     "2 DLLs, 2 functions"),
]

# Names that Windows 2000 lacks and that are tempting to add.
NOT_ON_WINDOWS_2000 = [
    "USER32!GetLayeredWindowAttributes",
    "USER32!SetLayeredWindowAttributes",
    "USER32!PrintWindow",
    "KERNEL32!GetTickCount64",
    "KERNEL32!InitializeCriticalSectionEx",
    "KERNEL32!GetModuleHandleExW",
    "KERNEL32!AttachConsole",
    "KERNEL32!FlsAlloc",
    "SHLWAPI!SHRegGetValueW",
]


class CheckPeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, data):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as stream:
            stream.write(data)
        return path

    def run_checker(self, *args):
        done = subprocess.run([sys.executable, CHECKER] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              universal_newlines=True, timeout=60)
        self.assertEqual(done.stderr, "")
        return done.returncode, done.stdout

    def test_cases(self):
        for name, arguments, status, text in CASES:
            with self.subTest(name):
                path = self.write("case.exe", build_pe(**arguments))
                code, output = self.run_checker(path)
                self.assertEqual(code, status, output)
                self.assertIn(text, output)
                self.assertEqual("VIOLATION" in output, status != 0, output)

    def test_size_limit(self):
        data = build_pe()
        path = self.write("sized.exe", data)
        for limit, status in ((len(data), 0), (len(data) - 1, 1)):
            with self.subTest(limit=limit):
                code, output = self.run_checker("--max-size", str(limit), path)
                self.assertEqual(code, status, output)
                self.assertIn("sized.exe: %d bytes" % len(data), output)
        self.assertIn("%d bytes is over the limit of %d bytes"
                      % (len(data), len(data) - 1), output)

    def test_ordinal_listed_in_the_allow_list(self):
        allow = os.path.join(self.folder.name, "allow.txt")
        with open(allow, "w") as stream:
            stream.write("# test list\nCOMCTL32!#17\n")
        path = self.write("ordinal.exe",
                          build_pe(imports=[("COMCTL32.dll", [17])]))
        code, output = self.run_checker("--allow-list", allow, path)
        self.assertEqual(code, 0, output)

    def test_forbidden_functions(self):
        reader = [("ADVAPI32.dll", ["RegOpenKeyExW", "RegQueryValueExW",
                                    "RegCloseKey"])]
        for name, arguments, status, text in (
                ("reads only", {"imports": reader}, 0, "3 functions"),
                ("a write", {"imports": reader + [("advapi32.DLL",
                                                   ["RegSetValueExW"])]}, 1,
                 "advapi32.DLL!RegSetValueExW: import of a function forbidden"),
                ("a delay-loaded write",
                 {"delay_imports": [("SHLWAPI.dll", ["SHDeleteValueW"])]}, 1,
                 "SHLWAPI.dll!SHDeleteValueW: delay-load import of a function "
                 "forbidden")):
            with self.subTest(name):
                path = self.write("reader.exe", build_pe(**arguments))
                code, output = self.run_checker("--forbid", REGISTRY_WRITES,
                                                path)
                self.assertEqual(code, status, output)
                self.assertIn(text, output)
                self.assertEqual(output.count("VIOLATION"), status, output)

    def test_registry_writes_allowed_without_the_option(self):
        path = self.write("writer.exe", build_pe(imports=[
            ("ADVAPI32.dll", ["RegCreateKeyExW", "RegSetValueExW",
                              "RegDeleteValueW"])]))
        code, output = self.run_checker(path)
        self.assertEqual(code, 0, output)

    def test_every_file_is_reported(self):
        good = self.write("good.exe", build_pe())
        bad = self.write("bad.exe", build_pe(subsystem=3))
        code, output = self.run_checker(bad, good)
        self.assertEqual(code, 1, output)
        self.assertIn("good.exe: %d bytes" % len(build_pe()), output)
        self.assertNotIn("good.exe: VIOLATION", output)

    def test_unreadable_images(self):
        image = build_pe()
        for name, data in (("text", b"not a program\n"),
                           ("truncated", image[:0x150]),
                           ("no PE signature", image[:0x40] + b"XX" + image[0x42:])):
            with self.subTest(name):
                code, output = self.run_checker(self.write("broken.exe", data))
                self.assertEqual(code, 1, output)
                self.assertIn("not a readable PE image", output)

    def test_function_lists_are_sorted_and_well_formed(self):
        for path in (ALLOW_LIST, REGISTRY_WRITES):
            with self.subTest(os.path.basename(path)):
                with open(path) as stream:
                    lines = [line.rstrip("\n") for line in stream]
                entries = [line for line in lines
                           if line and not line.startswith("#")]
                self.assertTrue(lines[0].startswith("#"), "header comment first")
                self.assertEqual(entries, sorted(set(entries)))
                for entry in entries:
                    dll, _, function = entry.partition("!")
                    self.assertTrue(dll.isupper() and function and " " not in entry,
                                    entry)

    def test_allow_list_lacks_names_windows_2000_lacks(self):
        with open(ALLOW_LIST) as stream:
            entries = {line.strip() for line in stream}
        for name in NOT_ON_WINDOWS_2000:
            with self.subTest(name):
                self.assertNotIn(name, entries)


if __name__ == "__main__":
    unittest.main()
