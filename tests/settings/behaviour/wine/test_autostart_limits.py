"""Mistvane.exe's autostart box under Wine where the machine-wide Run entry
cannot follow the click: a Run key that refuses changes, as the machine-wide
hive does for a user without administrator rights, who gets an entry of their
own; and a program folder as long as Wine starts programs from."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

# A folder that has gone from the fixed drive C:.
OLD_ENTRY = r'C:\Old\Deriza.exe'


def directory_of(length):
    """A folder of exactly `length` characters below C:\\, without a trailing
    backslash, in names of at most nine characters."""
    folder = 'C:\\'
    while len(folder) < length:
        folder += '\\' if len(folder) % 10 == 9 else 'd'
    return folder[:-1] + 'e' if folder.endswith('\\') else folder


# From this folder the applier's path would have 260 characters, one more than
# can be started.
TOO_LONG = directory_of(249)


class RefusingRunKey(unittest.TestCase):
    def test_a_limited_users_tick_writes_their_own_entry_that_applies_at_log_on(self):
        with harness.WineSession('mistvane-run-read-only') as s:
            f = s.fixture()
            tray = f.wine_taskbar()
            start = mv.start_menu_window(s)
            s.set_version('Deriza.exe', 'winxp')
            f.reg_read_only('HKLM', names.RUN_KEY)
            app = mv.Mistvane(s, applier=harness.exe('Deriza.exe'))
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            entry = app.user_autostart_entry()
            self.assertEqual(entry, r'"C:\Tools\Deriza.exe"')
            self.assertIsNone(app.autostart_entry())
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            # Unticked, so that the applier ends after its application.
            app.click(names.IDC_KEEP_ENABLE)

            # Started from the entry's command line as the shell does at this
            # user's log-on, from a current directory of its own: both targets,
            # as the opening of the dialog stored them.
            self.assertEqual(f.run(entry, cwd=r'C:\windows'), 2)
            self.assertEqual((mv.alpha(s, tray), mv.alpha(s, start)), (179, 192))

            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertIsNone(app.user_autostart_entry())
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

    def test_an_entry_that_stays_without_its_applier_shows_checked_and_disabled(self):
        with harness.WineSession('mistvane-run-read-only') as s:
            f = s.fixture()
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, r'"C:\Tools\Deriza.exe"')
            f.reg_read_only('HKLM', names.RUN_KEY)
            app = mv.Mistvane(s, applier=False)
            # The entry still runs at every log-on, and the box says so.
            self.assertEqual(app.autostart_entry(), r'"C:\Tools\Deriza.exe"')
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertFalse(app.enabled(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)


class LongProgramFolder(unittest.TestCase):
    def test_the_applier_beside_a_program_in_a_long_folder(self):
        with harness.WineSession('mistvane-long-folder') as s:
            f = s.fixture()
            # The longest folder from which Wine starts the program reliably:
            # a program file of 260 characters or more at times fails to start
            # with ERROR_FILE_NOT_FOUND. So the applier's path has 257.
            folder = directory_of(246)
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, OLD_ENTRY)
            # Started from a folder too long for any applier's path in it to start.
            start_in = s.make_dir(TOO_LONG)
            app = mv.Mistvane(s, folder=folder, applier=True, start_in=start_in)
            self.assertEqual(app.autostart_entry(), '"%s\\Deriza.exe"' % folder)
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertTrue(app.enabled(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
