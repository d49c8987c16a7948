"""Mistvane.exe's sliders dragged with the mouse of the X server under Wine, so
that the trackbar itself sends TB_THUMBTRACK and TB_ENDTRACK."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

SLIDERS = [
    ('taskbar', names.IDC_TASKBAR_SLIDER, names.IDC_TASKBAR_PERCENT, names.TASKBAR_PERCENTS),
    ('start menu', names.IDC_STARTMENU_SLIDER, names.IDC_STARTMENU_PERCENT,
     names.STARTMENU_PERCENTS),
]


def shown_percent(app, percent_id):
    return int(app.text(percent_id).rstrip('%'))


class Dragging(unittest.TestCase):
    def drag_steps(self, s, app, slider_id, percent_id, value_name, targets, on_step):
        """Drags through the targets; after each step, once the label has moved,
        calls on_step with the percentage shown while the button is still down."""
        with mv.Drag(s, app, slider_id) as drag:
            for target in targets:
                before = app.text(percent_id)
                drag.move_to(target)
                self.assertTrue(s.wait_for(lambda: app.text(percent_id) != before, 5),
                                'the label did not follow the drag to %d' % target)
                shown = shown_percent(app, percent_id)
                self.assertLessEqual(abs(shown - target), 3)
                self.assertEqual(app.stored(value_name), str(shown))
                self.assertEqual(app.position(slider_id), shown)
                on_step(shown)
        return shown_percent(app, percent_id)

    def test_without_real_time_mode_a_drag_is_stored_and_shown_only(self):
        with harness.WineSession('mistvane-drag') as s:
            windows = {'taskbar': s.fixture().wine_taskbar(),
                       'start menu': mv.start_menu_window(s)}
            app = mv.Mistvane(s)
            self.assertTrue(app.enabled(names.IDC_APPLY_NOW))
            finals = {}
            for name, slider_id, percent_id, value_name in SLIDERS:
                with self.subTest(name):
                    finals[name] = self.drag_steps(
                        s, app, slider_id, percent_id, value_name, [60, 45, 30],
                        lambda shown: self.assertIsNone(mv.alpha(s, windows[name])))
                    self.assertIsNone(mv.alpha(s, windows[name]))
            app.click(names.IDC_APPLY_NOW)
            for name, window in windows.items():
                self.assertEqual(mv.alpha(s, window), mv.alpha_for(finals[name]), name)
            self.assertEqual(app.close(), 0)

    def test_in_real_time_mode_the_alpha_follows_before_the_button_is_released(self):
        with harness.WineSession('mistvane-realtime') as s:
            windows = {'taskbar': s.fixture().wine_taskbar(),
                       'start menu': mv.start_menu_window(s)}
            app = mv.Mistvane(s)
            app.click(names.IDC_REALTIME_ENABLE)
            self.assertFalse(app.enabled(names.IDC_APPLY_NOW))
            for name, slider_id, percent_id, value_name in SLIDERS:
                with self.subTest(name):
                    window = windows[name]

                    def follows(shown):
                        self.assertTrue(
                            s.wait_for(lambda: mv.alpha(s, window) == mv.alpha_for(shown), 5),
                            'alpha %r while %d%% is shown' % (mv.alpha(s, window), shown))

                    final = self.drag_steps(s, app, slider_id, percent_id, value_name,
                                            [55, 40, 20, 5, 35, 100], follows)
                    self.assertEqual(final, 100)
                    self.assertIsNone(mv.alpha(s, window), 'at 100 % the style goes')
                    # A drag back ends with the alpha of where it was let go.
                    final = self.drag_steps(s, app, slider_id, percent_id, value_name,
                                            [50], follows)
                    self.assertTrue(s.wait_for(
                        lambda: mv.alpha(s, window) == mv.alpha_for(final), 5))
            self.assertFalse(app.enabled(names.IDC_APPLY_NOW))
            self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
