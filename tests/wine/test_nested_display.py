"""On the user's display the main job opens Wine's shell desktop in a window of
a nested X server with its own compositing manager: there, while a slider is
dragged in real-time mode, the taskbar is drawn at the alpha that the drag has
reached, blended with the wallpaper."""

import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'settings', 'behaviour', 'wine'))
import harness  # noqa: E402
import mistvane as mv  # noqa: E402
from mistvane import names  # noqa: E402
import shell_desktop  # noqa: E402

TOLERANCE = 3
SAMPLE = (576, shell_desktop.SCREEN[1] - 10)  # on the taskbar, right of its buttons


class TaskbarOnTheUsersDisplay(unittest.TestCase):
    def test_a_real_time_drag_shows_on_the_users_display(self):
        users = harness.XServer(1280, 1024)  # stands for the user's display
        try:
            with shell_desktop.ShellDesktop('nested-display', on_display=users.display) as desk:
                work = os.path.dirname(desk.session.prefix)
                opaque = shell_desktop.pixel(desk.picture(os.path.join(work, 'nested.png')),
                                             *SAMPLE)
                wallpaper = shell_desktop.wallpaper_colour(SAMPLE[0])
                app = mv.Mistvane(desk.session)
                app.click(names.IDC_REALTIME_ENABLE)
                x, y = app.thumb_centre(names.IDC_TASKBAR_SLIDER)
                desk.session.xdotool('mousemove', x, y, 'mousedown', 1)
                try:
                    desk.session.xdotool('mousemove', app.x_for(names.IDC_TASKBAR_SLIDER, 30), y)
                    self.assertTrue(desk.session.wait_for(
                        lambda: app.text(names.IDC_TASKBAR_PERCENT) != '70%', 5))
                    alpha = mv.alpha_for(int(app.text(names.IDC_TASKBAR_PERCENT).rstrip('%')))
                    self.assertTrue(desk.wait_drawn(desk.taskbar, alpha))
                    shot = os.path.join(work, 'users-display.png')
                    seen = []

                    def blended():
                        # Without a window manager the nested server's window sits
                        # at the origin of the user's screen.
                        subprocess.run(['import', '-display', users.display, '-window', 'root',
                                        shot], check=True, timeout=60)
                        seen[:] = [shell_desktop.pixel(shot, *SAMPLE)]
                        mix = shell_desktop.blend(alpha, opaque, wallpaper)
                        return all(abs(s - m) <= TOLERANCE for s, m in zip(seen[0], mix))
                    self.assertTrue(harness.wait_for(blended, timeout=20, interval=0.2),
                                    'the taskbar %s at alpha %d over %s shows as %s'
                                    % (opaque, alpha, wallpaper, seen))
                finally:
                    desk.session.xdotool('mouseup', 1)
                self.assertEqual(app.close(), 0)
        finally:
            users.stop()


if __name__ == '__main__':
    harness.run_tests()
