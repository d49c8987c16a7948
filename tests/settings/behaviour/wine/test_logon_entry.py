"""Mistvane.exe's log-on entry under Wine follows the folder of the program
file. Started from any other folder, as through a shortcut's "Start in" or
from a command prompt elsewhere, it keeps the entry, never takes an applier
that lies in the current directory, and names its own folder in the product
record; folders of any name, and an entry by the 8.3 path of its file.
Another install's entry stays as it is, in every form that a shell reads as
that install's file, and so does one on a share or a drive that cannot tell
whether its file is gone."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

APPLIER_ENTRY = r'"C:\Tools\Deriza.exe"'
REG_SZ = 1
REG_EXPAND_SZ = 2
# A machine with two installs: this file belongs to the other one.
OTHER_FOLDER = r'C:\other'
OTHER_INSTALL_ENTRIES = [
    ('unquoted, with an argument', REG_SZ, r'C:\other\Deriza.exe /quiet'),
    ('with environment strings', REG_EXPAND_SZ, r'%SystemDrive%\other\Deriza.exe'),
    ('after a blank', REG_SZ, r' "C:\other\Deriza.exe"'),
]


def quoted_applier(folder):
    return '"%s\\Deriza.exe"' % folder


class StartedFromElsewhere(unittest.TestCase):
    def test_another_current_directory_keeps_the_entry(self):
        with harness.WineSession('mistvane-start-in') as s:
            f = s.fixture()
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, APPLIER_ENTRY)
            start_in = s.make_dir(r'C:\Shortcut\Start In')
            app = mv.Mistvane(s, applier=True, start_in=start_in)
            self.assertEqual(app.autostart_entry(), APPLIER_ENTRY)
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertTrue(app.enabled(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.install_folder(), 'C:\\Tools\\')
            self.assertEqual(app.close(), 0)

    def test_an_applier_in_the_current_directory_is_never_registered(self):
        with harness.WineSession('mistvane-foreign-applier') as s:
            f = s.fixture()
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, APPLIER_ENTRY)
            # Whoever may write this folder would run code at every user's log-on.
            start_in = r'C:\Downloads'
            s.copy_in(harness.exe('fixture.exe'), start_in, 'Deriza.exe')
            app = mv.Mistvane(s, applier=True, start_in=start_in)
            self.assertEqual(app.autostart_entry(), APPLIER_ENTRY)
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))

            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertIsNone(app.autostart_entry())
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertEqual(app.autostart_entry(), APPLIER_ENTRY)
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)


class FolderNames(unittest.TestCase):
    def test_chinese_letters_blanks_and_parentheses(self):
        folder = 'C:\\Program Files (x86)\\雾台 工具 (测试)'
        with harness.WineSession('mistvane-folder-names') as s:
            f = s.fixture()
            tray = f.wine_taskbar()
            start = mv.start_menu_window(s)
            s.set_version('Deriza.exe', 'winxp')
            app = mv.Mistvane(s, folder=folder, applier=harness.exe('Deriza.exe'),
                              start_in=r'C:\windows')
            app.click(names.IDC_AUTOSTART_ENABLE)
            entry = app.autostart_entry()
            self.assertEqual(entry, quoted_applier(folder))
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.install_folder(), folder + '\\')
            # Unticked, so that the applier ends after its application.
            app.click(names.IDC_KEEP_ENABLE)
            self.assertEqual(app.close(), 0)

            # The entry's command line, started as the shell starts it at log-on.
            self.assertEqual(f.run(entry, cwd=r'C:\windows'), 2)
            self.assertEqual((mv.alpha(s, tray), mv.alpha(s, start)), (179, 192))

            # The folder moved: the entry names a file that has gone, and the
            # next opening from the new folder points it there.
            os.remove(os.path.join(s.unix_path(folder), 'Deriza.exe'))
            moved = 'C:\\移动后 (新)'
            app = mv.Mistvane(s, folder=moved, applier=True)
            self.assertEqual(app.autostart_entry(), quoted_applier(moved))
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)

    def test_an_entry_by_the_8_3_path_names_the_applier_beside_the_program(self):
        folder = r'C:\Program Files\Haze Overdeck'
        with harness.WineSession('mistvane-short-path') as s:
            f = s.fixture()
            s.copy_in(harness.exe('fixture.exe'), folder, 'Deriza.exe')
            short = f.short_path(folder + r'\Deriza.exe')
            self.assertNotEqual(short.lower(), (folder + r'\Deriza.exe').lower())
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, short)
            # Taken for another file, it would be left as it is.
            app = mv.Mistvane(s, folder=folder, applier=True)
            self.assertEqual(app.autostart_entry(), quoted_applier(folder))
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)


class EntriesThatCannotBeJudged(unittest.TestCase):
    """Only a fixed local drive tells that a file is gone: an administrator's
    entry on a share that is offline, or on a letter that has no drive at the
    moment, stays when a user opens Mistvane from its own folder."""

    def test_an_entry_on_an_offline_share_or_on_a_letter_without_a_drive_stays(self):
        entries = [
            ('on an offline share', r'"\\fileserver\tools\Haze Overdeck\Deriza.exe"'),
            ('on a letter without a drive', r'"Q:\Haze Overdeck\Deriza.exe"'),
        ]
        with harness.WineSession('mistvane-unjudged-entries') as s:
            f = s.fixture()
            self.assertFalse(os.path.lexists(os.path.join(s.prefix, 'dosdevices', 'q:')))
            start_in = s.make_dir(r'C:\Shortcut')
            for what, entry in entries:
                with self.subTest(what):
                    mv.seed(s, {})
                    f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, entry)
                    app = mv.Mistvane(s, applier=True, start_in=start_in)
                    # Loaded: the settings written anew, and the box shows the entry.
                    self.assertEqual(app.stored(names.TASKBAR_PERCENTS), '70')
                    self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
                    self.assertEqual(app.close(), 0)
                    self.assertEqual(app.autostart_entry(), entry)


def stored_bytes(text):
    return text.encode('utf-16-le') + b'\0\0'


class AnotherInstall(unittest.TestCase):
    def test_its_entry_stays_in_every_form_with_and_without_an_applier(self):
        with harness.WineSession('mistvane-other-install') as s:
            f = s.fixture()
            s.copy_in(harness.exe('fixture.exe'), OTHER_FOLDER, 'Deriza.exe')
            for what, value_type, entry in OTHER_INSTALL_ENTRIES:
                for applier in (True, False):
                    with self.subTest(what, applier=applier):
                        f.reg_set_raw('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, value_type,
                                      stored_bytes(entry))
                        app = mv.Mistvane(s, applier=applier)
                        self.assertEqual(
                            f.reg_get_raw('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE),
                            (value_type, stored_bytes(entry)))
                        self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
                        self.assertEqual(app.enabled(names.IDC_AUTOSTART_ENABLE), applier)
                        self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
