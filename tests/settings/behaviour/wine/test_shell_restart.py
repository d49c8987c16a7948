"""Mistvane.exe under Wine when the shell starts again while the dialog is open.
Wine's explorer never makes its taskbar again once it has ended, so the test
ends it and plays the new shell: fixture windows of the taskbar's and the start
menu's class, then the broadcast of "TaskbarCreated", as Windows sends it."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

APPLY_WAIT = 10
# How long windows are watched to show that nothing makes them layered.
NOTHING_WAIT = 2
STILL_RUNNING_WAIT = 1

TARGETS = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '60',
           names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '45'}


class ShellRestart(unittest.TestCase):
    def end_shell(self, session, windows=None):
        """Ends what plays the shell: the fixture's `windows`, or else Wine's
        explorer and the fixture's start menu."""
        f = session.fixture()
        if windows is None:
            f.end_owner(f.wine_taskbar())
            windows = [hwnd for hwnd in (f.find(names.STARTMENU_CLASS),) if hwnd]
        for hwnd in windows:
            f.destroy(hwnd)
        self.assertEqual((f.find(names.TASKBAR_CLASS), f.find(names.STARTMENU_CLASS)), (0, 0))

    def start_shell(self, session):
        """New opaque shell windows, then the broadcast; (taskbar, start menu)."""
        f = session.fixture()
        windows = (f.create(names.TASKBAR_CLASS)[0], f.create(names.STARTMENU_CLASS)[0])
        f.broadcast(harness.TASKBAR_CREATED)
        return windows

    def wait_alphas(self, session, windows, expected):
        return session.wait_for(
            lambda: tuple(mv.alpha(session, hwnd) for hwnd in windows) == expected, APPLY_WAIT)

    def stay_opaque(self, session, windows):
        """True when none of the windows is made layered within NOTHING_WAIT:
        that a window is left alone shows only over a watch of some length."""
        return not session.wait_for(
            lambda: any(mv.alpha(session, hwnd) is not None for hwnd in windows), NOTHING_WAIT)

    def test_windows_xp(self):
        with harness.WineSession('mistvane-shell') as s:
            f = s.fixture()
            mv.seed(s, TARGETS)
            mv.start_menu_window(s)
            app = mv.Mistvane(s)

            # 60 % gives 153, 45 % 115: what the dialog shows, applied at once.
            self.end_shell(s)
            windows = self.start_shell(s)
            self.assertTrue(self.wait_alphas(s, windows, (153, 115)),
                            [mv.alpha(s, hwnd) for hwnd in windows])

            # A target switched off in the dialog is left alone.
            app.click(names.IDC_STARTMENU_ENABLE)
            self.end_shell(s, windows)
            windows = self.start_shell(s)
            self.assertTrue(self.wait_alphas(s, windows[:1], (153,)), mv.alpha(s, windows[0]))
            self.assertTrue(self.stay_opaque(s, windows[1:]), mv.alpha(s, windows[1]))

            # The message while there is no taskbar: the dialog goes on working.
            self.end_shell(s, windows)
            f.broadcast(harness.TASKBAR_CREATED)
            self.assertIsNone(f.wait(app.pid, STILL_RUNNING_WAIT), 'Mistvane ended')
            self.assertEqual(app.text(names.IDC_TASKBAR_PERCENT), '60%')
            app.click(names.IDC_STARTMENU_ENABLE)
            self.assertTrue(app.checked(names.IDC_STARTMENU_ENABLE))

            # Closed, it answers nothing: the next taskbar stays opaque.
            self.assertEqual(app.close(), 0)
            windows = self.start_shell(s)
            self.assertTrue(self.stay_opaque(s, windows), [mv.alpha(s, hwnd) for hwnd in windows])

    def test_windows_2000_leaves_the_start_menu_alone(self):
        with harness.WineSession('mistvane-shell-2000') as s:
            mv.seed(s, TARGETS)
            mv.start_menu_window(s)
            app = mv.Mistvane(s, version='win2k')
            self.end_shell(s)
            tray, start = self.start_shell(s)
            self.assertTrue(self.wait_alphas(s, (tray,), (153,)), mv.alpha(s, tray))
            self.assertTrue(self.stay_opaque(s, (start,)), mv.alpha(s, start))
            self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
