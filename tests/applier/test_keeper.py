"""Deriza under Wine with "Keep_Enable": alone, it brings the taskbar and the
start menu back after a shell restart and ends on its window's close or at the
session's end; switched off it ends as before; one keeper per session; and the
dialog's keep box or log-on box, unticked, closes it. Wine's explorer never makes its taskbar
again once it has ended, so the test ends it and plays the shell itself:
fixture windows of the taskbar's and the start menu's class, destroyed and made
anew, and the broadcast of "TaskbarCreated" that follows, as Windows sends it."""

import os
import sys
import time

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
sys.path.insert(0, os.path.join(TESTS, 'settings', 'behaviour', 'wine'))
import harness  # noqa: E402
import mistvane as mv  # noqa: E402
import names  # noqa: E402

WM_CLOSE = 0x0010
WM_QUERYENDSESSION = 0x0011
WM_ENDSESSION = 0x0016

# 60 % gives alpha 153, 45 % gives 115; 30 % 77, 25 % 64.
TARGETS = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '60',
           names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '45'}
FIRST_ALPHAS = (153, 115)

START_WAIT = 20
# What the issue asks of the answer to a restart.
RESTART_WAIT = 1.0
END_WAIT = 10


class KeeperUnderWine(harness.PlayedShell, harness.SessionTestCase):
    SESSION_NAME = 'applier-keeper'

    @classmethod
    def set_up_session(cls):
        cls.take_over_shell()
        cls.session.set_version('Deriza.exe', 'winxp')

    def start_afresh(self):
        """The given settings only, new shell windows, no keeper."""
        self.restart_shell_without_settings()
        for name, text in TARGETS.items():
            self.fixture.reg_set('HKCU', names.SETTINGS_KEY, name, text)

    # Deriza
    def start_keeper(self, keep='True'):
        """Deriza started with the switch as given, past its application; its pid."""
        self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.KEEP_ENABLE, keep)
        pid = self.fixture.spawn(self.deriza, cwd=r'C:\Tools')
        self.addCleanup(self.fixture.kill, pid)
        self.assertTrue(self.session.wait_for(lambda: self.alphas() == FIRST_ALPHAS, START_WAIT),
                        self.alphas())
        return pid

    def keeper_window(self):
        return self.fixture.find(names.KEEPER_CLASS)

    def test_alone_it_brings_both_targets_back_after_a_shell_restart(self):
        pid = self.start_keeper()

        # The settings program stores new percentages, then the shell restarts.
        self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.TASKBAR_PERCENTS, '30')
        self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.STARTMENU_PERCENTS, '25')
        self.end_shell()
        self.start_shell(announce=True)
        start = time.monotonic()
        self.assertTrue(self.session.wait_for(lambda: self.alphas() == (77, 64), RESTART_WAIT),
                        self.alphas())
        print('restart answered within %.0f ms' % ((time.monotonic() - start) * 1000))
        self.assertIsNone(self.fixture.wait(pid, 1), 'Deriza ended')
        self.assertFalse(self.fixture.info(self.keeper_window())['visible'])

        # Its window's close ends it with its count: two at the start, two now.
        self.fixture.post(self.keeper_window(), WM_CLOSE)
        self.assertEqual(self.fixture.wait(pid, END_WAIT), 4)

    def test_a_start_menu_made_after_the_broadcast_is_found(self):
        pid = self.start_keeper()
        self.end_shell()
        self.tray = self.fixture.create(names.TASKBAR_CLASS)[0]
        self.fixture.broadcast(harness.TASKBAR_CREATED)
        time.sleep(1.5)
        self.start_menu = self.fixture.create(names.STARTMENU_CLASS)[0]
        self.assertTrue(self.session.wait_for(lambda: self.alphas() == FIRST_ALPHAS, 5),
                        self.alphas())
        self.fixture.post(self.keeper_window(), WM_CLOSE)
        self.assertEqual(self.fixture.wait(pid, END_WAIT), 4)

    def test_it_ends_at_the_end_of_the_session(self):
        pid = self.start_keeper()
        keeper = self.keeper_window()
        self.assertEqual(self.fixture.send(keeper, WM_QUERYENDSESSION), 1)
        self.fixture.send(keeper, WM_ENDSESSION, 1)
        self.assertEqual(self.fixture.wait(pid, END_WAIT), 2)

    def test_switched_off_it_ends_as_before(self):
        for keep in ('False', None):
            with self.subTest(keep=keep):
                self.start_afresh()
                if keep is not None:
                    self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.KEEP_ENABLE, keep)
                self.assertEqual(self.fixture.run(self.deriza, cwd=r'C:\Tools', timeout=60), 2)
                self.assertEqual(self.alphas(), FIRST_ALPHAS)
                self.assertFalse(self.keeper_window())

    def test_one_keeper_per_session(self):
        pid = self.start_keeper()
        keeper = self.keeper_window()
        self.fixture.reset(self.tray)
        # A second start applies and ends, and leaves the first in charge.
        self.assertEqual(self.fixture.run(self.deriza, cwd=r'C:\Tools', timeout=60), 2)
        self.assertEqual(self.alphas(), FIRST_ALPHAS)
        self.assertEqual(self.keeper_window(), keeper)
        self.assertIsNone(self.fixture.wait(pid, 0.5))
        # A restart that finds the switch off ends the keeper.
        self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.KEEP_ENABLE, 'False')
        self.end_shell()
        self.start_shell(announce=True)
        self.assertEqual(self.fixture.wait(pid, END_WAIT), 2)
        self.assertEqual(self.alphas(), (None, None))

    def test_unticking_either_box_closes_the_keeper(self):
        # The keep switch stays as it was where the log-on box is unticked.
        for box, keep_after in ((names.IDC_KEEP_ENABLE, 'False'),
                                (names.IDC_AUTOSTART_ENABLE, 'True')):
            with self.subTest(box=box):
                self.start_afresh()
                # Started at log-on by the entry, which the dialog shows ticked.
                self.fixture.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE,
                                     r'"C:\Tools\Deriza.exe"')
                pid = self.start_keeper()
                # The running Deriza.exe lies beside it.
                app = mv.Mistvane(self.session, applier=True)
                self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
                self.assertTrue(app.checked(names.IDC_KEEP_ENABLE))
                self.assertEqual(app.stored(names.KEEP_ENABLE), 'True')
                app.click(box)
                self.assertFalse(app.checked(box))
                self.assertEqual(app.stored(names.KEEP_ENABLE), keep_after)
                self.assertEqual(self.fixture.wait(pid, END_WAIT), 2)
                self.assertEqual(self.alphas(), FIRST_ALPHAS, 'the click changed a window')
                self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
