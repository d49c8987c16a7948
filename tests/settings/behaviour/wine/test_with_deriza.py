"""Mistvane.exe and Deriza.exe at once under Wine: the applier started again and
again while a drag in the dialog rewrites the store at every step."""

import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

LOW, HIGH = 20, 80
RUNS = 12


class BothPrograms(unittest.TestCase):
    def test_applier_reads_only_whole_values_while_the_dialog_commits(self):
        with harness.WineSession('mistvane-deriza') as s:
            f = s.fixture()
            tray = f.wine_taskbar()
            start = mv.start_menu_window(s)
            s.set_version('Deriza.exe', 'winxp')
            applier = s.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
            # Switched off, so that each run of the applier ends after its application.
            mv.seed(s, {names.KEEP_ENABLE: 'False'})
            app = mv.Mistvane(s, applier=True)
            # Real-time mode stays off, so only the applier changes the windows.
            self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'True')
            self.assertEqual(app.stored(names.STARTMENU_ENABLE), 'True')
            self.assertEqual(app.stored(names.KEEP_ENABLE), 'False')

            x, y = app.thumb_centre(names.IDC_TASKBAR_SLIDER)
            columns = [app.x_for(names.IDC_TASKBAR_SLIDER, p) for p in range(LOW, HIGH + 1, 3)]
            columns += columns[::-1]
            stop = threading.Event()
            moves = [0]

            def drag():
                s.xdotool('mousemove', x, y, 'mousedown', 1)
                try:
                    while not stop.is_set():
                        for column in columns:
                            s.xdotool('mousemove', column, y)
                            moves[0] += 1
                finally:
                    s.xdotool('mouseup', 1)

            dragger = threading.Thread(target=drag)
            dragger.start()
            try:
                self.assertTrue(s.wait_for(lambda: moves[0] > 5, 20))
                allowed = {mv.alpha_for(p) for p in range(LOW - 3, HIGH + 4)}
                for run in range(RUNS):
                    # The exit code as the system gives it to another program;
                    # wine's own exit status is lost where the process is
                    # killed on its way out.
                    code = f.run(applier, cwd=r'C:\Tools', timeout=60)
                    with self.subTest(run=run):
                        # Two successes: both switches read "True" and both
                        # percentages were whole percent texts.
                        self.assertEqual(code, 2)
                        self.assertIn(mv.alpha(s, tray), allowed)
                        self.assertEqual(mv.alpha(s, start), 192)
                    f.reset(tray)
            finally:
                stop.set()
                dragger.join(60)
            self.assertGreater(moves[0], RUNS)
            # The dialog may still be working off the last mouse moves and the
            # release: once it is through, the label shows what was stored last.
            def settled():
                return (app.text(names.IDC_TASKBAR_PERCENT) ==
                        '%s%%' % app.stored(names.TASKBAR_PERCENTS))
            self.assertTrue(s.wait_for(settled, 20),
                            'label %s, stored %s' % (app.text(names.IDC_TASKBAR_PERCENT),
                                                     app.stored(names.TASKBAR_PERCENTS)))
            self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
