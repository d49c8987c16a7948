"""Mistvane.exe's autostart box under Wine where the Run entry cannot follow the
click: a Run key that refuses changes, as the machine-wide hive does for a user
without administrator rights, and a working folder too long for the applier's
path to be started."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

OLD_ENTRY = r'D:\Old\Deriza.exe'


def directory_of(length):
    """A folder of exactly `length` characters below C:\\, without a trailing
    backslash, in names of at most nine characters."""
    folder = 'C:\\'
    while len(folder) < length:
        folder += '\\' if len(folder) % 10 == 9 else 'd'
    return folder[:-1] + 'e' if folder.endswith('\\') else folder


# From this folder the applier's path has 259 characters, the most that can be
# started; one character more makes it 260.
LONGEST_STARTABLE = directory_of(248)
TOO_LONG = directory_of(249)


class RefusingRunKey(unittest.TestCase):
    def test_a_refused_write_leaves_the_box_unchecked(self):
        with harness.WineSession('mistvane-run-read-only') as s:
            s.fixture().reg_read_only('HKLM', names.RUN_KEY)
            app = mv.Mistvane(s, applier=True)
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertIsNone(app.autostart_entry())
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)

    def test_a_refused_removal_leaves_the_box_checked(self):
        with harness.WineSession('mistvane-run-read-only') as s:
            f = s.fixture()
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, OLD_ENTRY)
            f.reg_read_only('HKLM', names.RUN_KEY)
            app = mv.Mistvane(s, applier=True)
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertEqual(app.autostart_entry(), OLD_ENTRY)
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)


class LongWorkingFolder(unittest.TestCase):
    def test_an_applier_path_of_260_characters_counts_as_no_applier(self):
        with harness.WineSession('mistvane-long-folder') as s:
            f = s.fixture()
            cases = (
                (LONGEST_STARTABLE, '"%s\\Deriza.exe"' % LONGEST_STARTABLE, True),
                (TOO_LONG, None, False),
            )
            for folder, entry_after, usable in cases:
                with self.subTest(folder_length=len(folder)):
                    f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, OLD_ENTRY)
                    # Started from that folder, but kept where Wine starts it
                    # reliably: a program file of 260 characters or more at
                    # times fails to start with ERROR_FILE_NOT_FOUND.
                    app = mv.Mistvane(s, folder=folder, applier=True,
                                      program_folder=r'C:\Tools')
                    self.assertEqual(app.autostart_entry(), entry_after)
                    self.assertEqual(app.checked(names.IDC_AUTOSTART_ENABLE), usable)
                    self.assertEqual(app.enabled(names.IDC_AUTOSTART_ENABLE), usable)
                    self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
