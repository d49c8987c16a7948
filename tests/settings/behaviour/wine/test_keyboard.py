"""Mistvane.exe worked with the keyboard alone under Wine, on the Chinese and
the English dialog: Tab and Shift+Tab through the controls in the template's
order, Space on a check box, the arrow and paging keys on a slider in real time
with the taskbar following while the key is held, Enter on a check box, which
changes nothing, and on a push button, which presses it, and Esc, which closes
the dialog, also in the middle of a drag; each access key, Alt with its
letter, doing what a click does, a label's taking the focus to its slider,
and a disabled control's doing nothing. The keys go through the system's
input to the focus of the foreground window, as a keyboard's do."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

sys.path.insert(0, os.path.join(mv.TESTS, 'support'))
import dialog_source  # noqa: E402

VK_TAB = 0x09
VK_RETURN = 0x0D
VK_SHIFT = 0x10
VK_MENU = 0x12  # Alt
VK_ESCAPE = 0x1B
VK_SPACE = 0x20
VK_NEXT = 0x22
VK_END = 0x23
VK_HOME = 0x24
VK_LEFT = 0x25
VK_UP = 0x26
VK_RIGHT = 0x27
VK_DOWN = 0x28
WS_TABSTOP = 0x00010000

TEMPLATES = {harness.CHINESE: dialog_source.CHINESE, harness.ENGLISH: dialog_source.ENGLISH}
# What the loading gives a fresh store: the taskbar's slider at 70 %.
START_PERCENT = 70
# A trackbar's page is a fifth of its range.
PAGE = 20


def access_keys(template):
    """The letter of each control that has one, by its name."""
    return {row['name']: dialog_source.access_key(row['text'])
            for row in dialog_source.dialog(template)['controls']
            if dialog_source.access_key(row['text'])}


def tab_stops(template, disabled=()):
    """The controls that Tab reaches, in the template's order."""
    return [row['id'] for row in dialog_source.dialog(template)['controls']
            if row['style'] & WS_TABSTOP and row['id'] not in disabled]


class Keyboard:
    """The keyboard of a session, aimed at one dialog."""

    def __init__(self, session, app):
        self.session, self.app, self.fixture = session, app, session.fixture()
        self.fixture.foreground(app.hwnd)

    def focus(self):
        """The id of the control with the focus; None when no control has it."""
        hwnd = self.fixture.focus(self.app.hwnd)
        ids = {h: i for i, h in self.app.ids.items()}
        return ids.get(hwnd)

    def wait_focus(self, control_id):
        return self.session.wait_for(lambda: self.focus() == control_id, 5)

    def press(self, key):
        self.fixture.key(key)

    def alt(self, letter):
        """Alt held while the letter's key is pressed, as a user types an access key."""
        self.fixture.key(VK_MENU, 'down')
        self.fixture.key(ord(letter))
        self.fixture.key(VK_MENU, 'up')

    def shift_tab(self):
        self.fixture.key(VK_SHIFT, 'down')
        self.fixture.key(VK_TAB)
        self.fixture.key(VK_SHIFT, 'up')

    def tab_to(self, control_id):
        """Tab until the control has the focus; false when a round never reaches it."""
        for _ in range(len(self.app.ids)):
            if self.focus() == control_id:
                return True
            before = self.focus()
            self.press(VK_TAB)
            self.session.wait_for(lambda: self.focus() != before, 5)
        return self.focus() == control_id


class KeyboardOnly(unittest.TestCase):
    def test_the_dialog_worked_with_the_keyboard_alone(self):
        for locale, template in TEMPLATES.items():
            with self.subTest(locale), harness.WineSession('mistvane-keyboard', locale=locale) as s:
                self.work_the_dialog(s, template)

    def work_the_dialog(self, s, template):
        taskbar = s.fixture().wine_taskbar()
        app = mv.Mistvane(s, applier=True)
        keys = Keyboard(s, app)
        # The log-on box is unticked, so the keep box is greyed and Tab passes it.
        stops = tab_stops(template, disabled=(names.IDC_KEEP_ENABLE,))
        self.assertTrue(keys.wait_focus(stops[0]), 'the first control has no focus')

        # Tab in the template's order, round to the first again; Shift+Tab back.
        for expected in stops[1:] + stops[:1]:
            keys.press(VK_TAB)
            self.assertTrue(keys.wait_focus(expected), 'Tab gave the focus to %r, not %d'
                            % (keys.focus(), expected))
        keys.shift_tab()
        self.assertTrue(keys.wait_focus(stops[-1]), 'Shift+Tab went to %r' % keys.focus())

        # Enter on a check box: no default button is pressed and nothing changes.
        # The Tab after it shows that the dialog has taken the key.
        self.assertTrue(keys.tab_to(names.IDC_TASKBAR_ENABLE))
        keys.press(VK_RETURN)
        keys.press(VK_TAB)
        self.assertTrue(keys.wait_focus(stops[1]))
        self.assertTrue(app.checked(names.IDC_TASKBAR_ENABLE))
        self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'True')
        self.assertIsNone(mv.alpha(s, taskbar), 'Enter applied an opacity')
        self.assertTrue(s.fixture().info(app.hwnd)['visible'])

        # Space toggles the focused check box.
        self.assertTrue(keys.tab_to(names.IDC_REALTIME_ENABLE))
        keys.press(VK_SPACE)
        self.assertTrue(s.wait_for(lambda: app.checked(names.IDC_REALTIME_ENABLE), 5))
        self.assertEqual(app.stored(names.REALTIME_ENABLE), 'True')
        self.assertFalse(app.enabled(names.IDC_APPLY_NOW))
        # A round of Tab from there passes over the disabled button.
        stops = tab_stops(template, disabled=(names.IDC_APPLY_NOW, names.IDC_KEEP_ENABLE))
        start = stops.index(names.IDC_REALTIME_ENABLE)
        for expected in stops[start + 1:] + stops[:start + 1]:
            keys.press(VK_TAB)
            self.assertTrue(keys.wait_focus(expected), 'Tab gave the focus to %r, not %d'
                            % (keys.focus(), expected))

        # The arrow keys on the slider: the taskbar follows while the key is
        # held, at each repeat, before its release ends the move. Up moves it
        # as Left does, Down as Right.
        self.assertTrue(keys.tab_to(names.IDC_TASKBAR_SLIDER))
        steps = [(VK_RIGHT, 'down', START_PERCENT + 1), (VK_RIGHT, 'down', START_PERCENT + 2),
                 (VK_RIGHT, 'up', START_PERCENT + 2), (VK_LEFT, 'press', START_PERCENT + 1),
                 (VK_UP, 'press', START_PERCENT), (VK_DOWN, 'press', START_PERCENT + 1),
                 (VK_NEXT, 'press', START_PERCENT + 1 + PAGE), (VK_END, 'press', 100),
                 (VK_HOME, 'press', 0)]
        for key, action, percent in steps:
            with self.subTest(key=key, action=action):
                s.fixture().key(key, action)
                self.assertTrue(s.wait_for(
                    lambda: mv.alpha(s, taskbar) == mv.alpha_for(percent), 5),
                    'alpha %r at %d %%' % (mv.alpha(s, taskbar), percent))
                self.assertEqual(app.position(names.IDC_TASKBAR_SLIDER), percent)
                self.assertEqual(app.text(names.IDC_TASKBAR_PERCENT), '%d%%' % percent)
                self.assertEqual(app.stored(names.TASKBAR_PERCENTS), str(percent))

        # Enter on the focused push button presses it.
        self.assertTrue(keys.tab_to(names.IDC_RECOMMENDED))
        keys.press(VK_RETURN)
        self.assertTrue(s.wait_for(lambda: mv.alpha(s, taskbar) == mv.alpha_for(70), 5))
        self.assertEqual(app.position(names.IDC_TASKBAR_SLIDER), 70)

        # Esc closes the dialog as its close button does.
        keys.press(VK_ESCAPE)
        self.assertEqual(s.fixture().wait(app.pid, 20), 0)
        self.assertEqual(mv.alpha(s, taskbar), mv.alpha_for(70))

    def test_each_access_key_does_what_its_click_does(self):
        for locale, template in TEMPLATES.items():
            with self.subTest(locale), harness.WineSession('mistvane-access-keys',
                                                           locale=locale) as s:
                self.type_the_access_keys(s, access_keys(template))

    def type_the_access_keys(self, s, letter):
        taskbar = s.fixture().wine_taskbar()
        start = mv.start_menu_window(s)
        app = mv.Mistvane(s, applier=True)
        keys = Keyboard(s, app)
        self.assertTrue(keys.wait_focus(names.IDC_TASKBAR_ENABLE))

        def after(name, done):
            """Types the control's key and waits for its effect."""
            keys.alt(letter[name])
            self.assertTrue(s.wait_for(done, 5), '%s (Alt+%s) did nothing' % (name, letter[name]))

        # Nothing starts the applier at log-on, so the keep box is greyed and
        # its key does nothing. A key that acts shows that the dialog has
        # taken the one before it.
        self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
        self.assertFalse(app.enabled(names.IDC_KEEP_ENABLE))
        keys.alt(letter['IDC_KEEP_ENABLE'])
        after('IDC_AUTOSTART_ENABLE', lambda: app.checked(names.IDC_AUTOSTART_ENABLE))
        self.assertEqual(app.stored(names.KEEP_ENABLE), 'True')
        self.assertTrue(app.checked(names.IDC_KEEP_ENABLE))
        self.assertEqual(app.autostart_entry(), r'"C:\Tools\Deriza.exe"')
        # Ticked, the log-on box makes the keep box usable.
        self.assertTrue(app.enabled(names.IDC_KEEP_ENABLE))
        after('IDC_KEEP_ENABLE', lambda: app.stored(names.KEEP_ENABLE) == 'False')
        self.assertFalse(app.checked(names.IDC_KEEP_ENABLE))
        after('IDC_AUTOSTART_ENABLE', lambda: not app.checked(names.IDC_AUTOSTART_ENABLE))
        self.assertIsNone(app.autostart_entry())
        self.assertFalse(app.enabled(names.IDC_KEEP_ENABLE))
        self.assertEqual(app.stored(names.KEEP_ENABLE), 'False', 'the switch keeps its value')

        # A label's key takes the focus to its slider; a disabled label's does nothing.
        after('IDC_TASKBAR_LABEL', lambda: keys.focus() == names.IDC_TASKBAR_SLIDER)
        after('IDC_STARTMENU_LABEL', lambda: keys.focus() == names.IDC_STARTMENU_SLIDER)
        # A check box's key gives it the focus, as a click does.
        after('IDC_TASKBAR_ENABLE', lambda: app.stored(names.TASKBAR_ENABLE) == 'False')
        self.assertTrue(keys.wait_focus(names.IDC_TASKBAR_ENABLE))
        self.assertFalse(app.enabled(names.IDC_TASKBAR_LABEL))
        keys.alt(letter['IDC_TASKBAR_LABEL'])
        # Space toggles the box that still has the focus.
        keys.press(VK_SPACE)
        self.assertTrue(s.wait_for(lambda: app.stored(names.TASKBAR_ENABLE) == 'True', 5))
        self.assertEqual(app.stored(names.STARTMENU_ENABLE), 'True')
        after('IDC_STARTMENU_ENABLE', lambda: app.stored(names.STARTMENU_ENABLE) == 'False')
        after('IDC_STARTMENU_ENABLE', lambda: app.stored(names.STARTMENU_ENABLE) == 'True')

        # Real time takes the apply-now button away, and its key with it.
        after('IDC_REALTIME_ENABLE', lambda: app.stored(names.REALTIME_ENABLE) == 'True')
        self.assertFalse(app.enabled(names.IDC_APPLY_NOW))
        keys.alt(letter['IDC_APPLY_NOW'])
        after('IDC_REALTIME_ENABLE', lambda: app.stored(names.REALTIME_ENABLE) == 'False')
        self.assertEqual((mv.alpha(s, taskbar), mv.alpha(s, start)), (None, None))
        after('IDC_APPLY_NOW', lambda: (mv.alpha(s, taskbar), mv.alpha(s, start)) == (179, 192))
        after('IDC_RESTORE_ALL', lambda: (mv.alpha(s, taskbar), mv.alpha(s, start)) == (None, None))
        self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'False')
        after('IDC_RECOMMENDED', lambda: (mv.alpha(s, taskbar), mv.alpha(s, start)) == (179, 192))
        self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'True')
        self.assertEqual(app.close(), 0)

    def test_esc_in_the_middle_of_a_real_time_drag_closes_the_dialog(self):
        with harness.WineSession('mistvane-keyboard-drag') as s:
            taskbar = s.fixture().wine_taskbar()
            app = mv.Mistvane(s)
            app.click(names.IDC_REALTIME_ENABLE)
            keys = Keyboard(s, app)
            with mv.Drag(s, app, names.IDC_TASKBAR_SLIDER) as drag:
                drag.move_to(40)
                self.assertTrue(s.wait_for(lambda: mv.alpha(s, taskbar) is not None, 5))
                shown = int(app.text(names.IDC_TASKBAR_PERCENT).rstrip('%'))
                self.assertTrue(s.wait_for(
                    lambda: mv.alpha(s, taskbar) == mv.alpha_for(shown), 5))
                keys.press(VK_ESCAPE)
                self.assertEqual(s.fixture().wait(app.pid, 20), 0)
            # The window keeps the alpha of the last step, and its style with it.
            self.assertEqual(mv.alpha(s, taskbar), mv.alpha_for(shown))


if __name__ == '__main__':
    harness.run_tests()
