"""Mistvane.exe under Wine in real-time mode beside a shell that looks at no
message for four seconds: a slider key pressed meanwhile ends with the taskbar
at the new value once the shell answers again."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

WM_NEXTDLGCTL = 0x0028
VK_RIGHT = 0x27
BUSY_MS = 4000
# Far above the busy time and the tries that follow it.
MADE_WAIT = 20


class BusyShell(unittest.TestCase):
    def test_a_slider_key_while_the_shell_is_busy_ends_at_the_new_value(self):
        with harness.WineSession('mistvane-busy-shell') as s:
            f = s.fixture()
            f.wine_taskbar()
            app = mv.Mistvane(s)
            with harness.busy_shell(s) as shell:
                app.click(names.IDC_REALTIME_ENABLE)
                self.assertTrue(app.checked(names.IDC_REALTIME_ENABLE))
                # The focus on the taskbar's slider, as Tab would put it there.
                f.foreground(app.hwnd)
                f.send(app.hwnd, WM_NEXTDLGCTL, app.ids[names.IDC_TASKBAR_SLIDER], 1)
                shell.busy(BUSY_MS)
                f.key(VK_RIGHT)
                self.assertTrue(s.wait_for(
                    lambda: app.position(names.IDC_TASKBAR_SLIDER) == 71, 5))
                self.assertEqual(app.stored(names.TASKBAR_PERCENTS), '71')
                self.assertTrue(
                    s.wait_for(lambda: mv.alpha(s, shell.tray) == mv.alpha_for(71), MADE_WAIT),
                    mv.alpha(s, shell.tray))
                self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
