"""Deriza under Wine while its all-windows pass repeats and the shell starts
again. Wine's explorer never makes its taskbar again once it has ended, so the
test ends it and plays the shell itself: fixture windows of the taskbar's and
the start menu's class, destroyed and made anew, and the broadcast of
"TaskbarCreated" that follows, as Windows sends it."""

import contextlib
import os
import sys

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402

ORDINARY_CLASS = 'HazeOrdinary'
ORDINARY_COUNT = 4

# Passes 50 ms apart; 40 % gives alpha 102.
GENERAL_REPEATING = {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '5',
                     names.GENERAL_PERCENTS: '40'}
GENERAL_ALPHA = 102

FIRST_PASS_WAIT = 20
REAPPLY_WAIT = 10
STILL_RUNNING_WAIT = 1


class ShellRestartUnderWine(harness.PlayedShell, harness.SessionTestCase):
    SESSION_NAME = 'applier-shell'

    @classmethod
    def set_up_session(cls):
        cls.take_over_shell()
        cls.fixture.create_desktop()
        cls.ordinary = cls.fixture.create(ORDINARY_CLASS, count=ORDINARY_COUNT)

    def start_afresh(self):
        """No settings stored, new shell windows, and no window layered."""
        self.restart_shell_without_settings()
        for hwnd in self.ordinary:
            self.fixture.reset(hwnd)

    # Deriza
    @contextlib.contextmanager
    def deriza_running(self, version, values):
        """Deriza started over these stored values, past its first pass; its pid.
        It is ended on the way out."""
        self.session.set_version('Deriza.exe', version)
        for name, text in values.items():
            self.fixture.reg_set('HKCU', names.SETTINGS_KEY, name, text)
        pid = self.fixture.spawn(self.deriza, cwd=r'C:\Tools')
        try:
            self.assertTrue(self.session.wait_for(
                lambda: self.alpha(self.ordinary[0]) == GENERAL_ALPHA, FIRST_PASS_WAIT),
                'no first pass')
            yield pid
        finally:
            self.fixture.kill(pid)

    def alpha(self, hwnd):
        state = self.fixture.state(hwnd)
        self.assertTrue(state['exists'], hwnd)
        return state['alpha'] if state['layered'] else None

    def wait_whole_pass(self):
        """Returns once a whole pass has run that began after the call. Each pass
        gives a window made opaque again the general alpha: the second pass seen
        to do so began after the first one ended, and the third after the second
        one had run through."""
        marker = self.ordinary[-1]
        for _ in range(3):
            self.fixture.reset(marker)
            self.assertTrue(self.session.wait_for(
                lambda: self.alpha(marker) == GENERAL_ALPHA, REAPPLY_WAIT), 'no further pass')

    def test_recreated_shell_windows_stay_out_of_the_general_opacity(self):
        values = dict(GENERAL_REPEATING)
        values.update({names.TASKBAR_ENABLE: 'False', names.STARTMENU_ENABLE: 'False'})
        with self.deriza_running('winxp', values):
            self.wait_whole_pass()
            self.assertEqual((self.alpha(self.tray), self.alpha(self.start_menu)), (None, None))

            self.end_shell()
            self.start_shell(announce=True)
            self.wait_whole_pass()
            # A pass whose look-up came just before the windows did may have
            # reached them; every pass since has looked them up.
            self.fixture.reset(self.tray)
            self.fixture.reset(self.start_menu)
            self.wait_whole_pass()
            self.assertEqual((self.alpha(self.tray), self.alpha(self.start_menu)), (None, None))

    def test_new_shell_windows_get_their_stored_targets(self):
        # Windows 2000 has no start menu of that class: there it is an ordinary window.
        for version, start_menu_alpha in (('winxp', 64), ('win2k', GENERAL_ALPHA)):
            with self.subTest(version=version):
                self.start_afresh()
                self.restart_while_deriza_repeats(version, start_menu_alpha)

    def restart_while_deriza_repeats(self, version, start_menu_alpha):
        values = dict(GENERAL_REPEATING)
        values.update({names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '60',
                       names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '45'})
        with self.deriza_running(version, values) as pid:
            self.assertEqual(self.alpha(self.tray), 153)

            # The settings program stores new percentages; the windows that
            # Deriza knows keep theirs.
            self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.TASKBAR_PERCENTS, '30')
            self.fixture.reg_set('HKCU', names.SETTINGS_KEY, names.STARTMENU_PERCENTS, '25')
            self.wait_whole_pass()
            self.assertEqual(self.alpha(self.tray), 153)

            # The shell ends, and a broadcast comes while there is no taskbar.
            self.end_shell()
            self.fixture.broadcast(harness.TASKBAR_CREATED)
            self.wait_whole_pass()
            self.assertIsNone(self.fixture.wait(pid, STILL_RUNNING_WAIT),
                              'Deriza ended without a taskbar')

            self.start_shell(announce=True)
            expected = (77, start_menu_alpha)
            self.assertTrue(self.session.wait_for(
                lambda: (self.alpha(self.tray), self.alpha(self.start_menu)) == expected,
                REAPPLY_WAIT), (self.alpha(self.tray), self.alpha(self.start_menu)))
            # And they keep it: the passes leave them out.
            self.wait_whole_pass()
            self.assertEqual((self.alpha(self.tray), self.alpha(self.start_menu)), expected)
            self.assertIsNone(self.fixture.wait(pid, STILL_RUNNING_WAIT))


if __name__ == '__main__':
    harness.run_tests()
