#!/usr/bin/env python3
"""Self-test of check_link_map.py on link maps in the linker's own layout."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_link_map.py")

MEMBERS = """\
Archive member included to satisfy reference by file (symbol)

applier/libderiza_core.a(main.cpp.obj)
                              common/CMakeFiles/program_entry.dir/program_entry.cpp.obj (WinMain@16)
common/libcommon.a(text.cpp.obj)
                              common/libcommon.a(stored_text.cpp.obj) (TextLength(wchar_t const*))
{member}
Discarded input sections

 .text          0x00000000        0x0 common/CMakeFiles/program_entry.dir/program_entry.cpp.obj
 .ctors         0x00000000        0x4 applier/libderiza_core.a(unused.cpp.obj)
{discarded}
Linker script and memory map

 .text          0x00401000       0x4c common/CMakeFiles/program_entry.dir/program_entry.cpp.obj
                0x00401000                _ProgramEntry
                0x00401074                        ___CTOR_LIST__ = .
                0x00401074        0x4 LONG 0xffffffffffffffff
 *(.ctors)
{section}
 *(.ctor)
 *(SORT_BY_NAME(.ctors.*))
                0x0040107c        0x4 LONG 0x0
"""

ATEXIT_MEMBER = """\
/usr/lib/libmsvcrt.a(libmsvcrt_defs00899.o)
                              settings/libmistvane_core.a(ui_language.cpp.obj) (atexit)
"""

# (name, the map's parts, expected status, text expected in the output)
CASES = [
    ("no constructor", {}, 0, ""),
    ("a constructor", {"section": " .ctors         0x00401078        0x4 "
                                  "settings/libmistvane_core.a(ui_language.cpp.obj)"},
     1, "settings/libmistvane_core.a(ui_language.cpp.obj): .ctors of 0x4 bytes"),
    ("a constructor with a priority, its name on a line of its own",
     {"section": " .ctors.65435\n                0x00401078        0x4 "
                 "common/libcommon.a(system_version.cpp.obj)"},
     1, "common/libcommon.a(system_version.cpp.obj): .ctors.65435 of 0x4 bytes"),
    ("an empty constructor section",
     {"section": " .ctors         0x00401078        0x0 common/libcommon.a(text.cpp.obj)"}, 0, ""),
    ("a destructor", {"section": " .dtors         0x00401080        0x4 a.obj"}, 1,
     "a.obj: .dtors of 0x4 bytes"),
    ("an initialiser of the C run-time",
     {"section": " .CRT$XCU       0x0040a000        0x4 b.obj"}, 1,
     "b.obj: .CRT$XCU of 0x4 bytes"),
    ("a destructor registered at the first use", {"member": ATEXIT_MEMBER}, 1,
     "settings/libmistvane_core.a(ui_language.cpp.obj) calls atexit"),
    ("only among the discarded sections",
     {"discarded": " .ctors         0x00000000        0x4 c.obj"}, 0, ""),
]


class CheckLinkMapTest(unittest.TestCase):
    def test_cases(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "program.map")
            for name, parts, status, text in CASES:
                with self.subTest(name):
                    with open(path, "w", encoding="utf-8") as stream:
                        stream.write(MEMBERS.format(**dict(
                            {"member": "", "discarded": "", "section": ""}, **parts)))
                    done = subprocess.run([sys.executable, CHECKER, path],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          universal_newlines=True, timeout=60)
                    self.assertEqual(done.stderr, "")
                    self.assertEqual(done.returncode, status, done.stdout)
                    self.assertEqual(done.stdout.count("VIOLATION"), status, done.stdout)
                    self.assertIn(text, done.stdout)


if __name__ == "__main__":
    unittest.main()
