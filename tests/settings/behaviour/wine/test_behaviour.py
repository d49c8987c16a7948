"""Mistvane.exe end to end under Wine: check boxes and buttons, the store, the
loading of a seeded store, the autostart entry, Windows 2000, and one dialog
per user and session."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

WM_SYSCOMMAND = 0x0112
SC_MINIMIZE = 0xF020
WS_MINIMIZE = 0x20000000

# The switch and the percentage of both targets, in the order they are compared.
TARGET_VALUES = (names.TASKBAR_ENABLE, names.TASKBAR_PERCENTS, names.STARTMENU_ENABLE,
                 names.STARTMENU_PERCENTS)


class ButtonsAndCheckBoxes(unittest.TestCase):
    def test_each_control_on_windows_xp(self):
        with harness.WineSession('mistvane-buttons') as s:
            f = s.fixture()
            tray = f.wine_taskbar()
            start = mv.start_menu_window(s)
            app = mv.Mistvane(s, applier=True)

            # Opening the dialog stores every setting and applies nothing.
            self.assertEqual([app.stored(n) for n in TARGET_VALUES + (names.REALTIME_ENABLE,)],
                             ['True', '70', 'True', '75', 'False'])
            self.assertEqual((app.text(names.IDC_TASKBAR_PERCENT),
                              app.text(names.IDC_STARTMENU_PERCENT)),
                             ('70%', '75%'))
            self.assertEqual((mv.alpha(s, tray), mv.alpha(s, start)), (None, None))
            self.assertTrue(app.enabled(names.IDC_AUTOSTART_ENABLE))
            s.screenshot(harness.screenshot_path('mistvane-winxp-defaults.png'))

            # Taskbar off: stored, unchecked, its controls disabled, its window as it was.
            app.click(names.IDC_TASKBAR_ENABLE)
            self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'False')
            self.assertFalse(app.checked(names.IDC_TASKBAR_ENABLE))
            self.assertEqual([app.enabled(c) for c in mv.TASKBAR_CONTROLS], [False] * 3)
            self.assertIsNone(mv.alpha(s, tray))

            # Apply now touches only the target that is on.
            app.click(names.IDC_APPLY_NOW)
            self.assertIsNone(mv.alpha(s, tray))
            self.assertEqual(mv.alpha(s, start), 192)

            app.click(names.IDC_TASKBAR_ENABLE)
            self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'True')
            self.assertEqual([app.enabled(c) for c in mv.TASKBAR_CONTROLS], [True] * 3)

            # Recommended values from elsewhere: 70 % and 75 %, both on, both applied.
            f.set_alpha(tray, 40)
            app.click(names.IDC_RESTORE_ALL)
            self.assertEqual((mv.alpha(s, tray), mv.alpha(s, start)), (None, None))
            self.assertEqual([app.stored(n) for n in TARGET_VALUES],
                             ['False', '100', 'False', '100'])
            self.assertEqual((app.text(names.IDC_TASKBAR_PERCENT),
                              app.text(names.IDC_STARTMENU_PERCENT)),
                             ('100%', '100%'))
            self.assertEqual((app.position(names.IDC_TASKBAR_SLIDER),
                              app.position(names.IDC_STARTMENU_SLIDER)), (100, 100))
            self.assertFalse(app.checked(names.IDC_TASKBAR_ENABLE))
            self.assertFalse(app.checked(names.IDC_STARTMENU_ENABLE))
            self.assertEqual([app.enabled(c) for c in mv.TASKBAR_CONTROLS + mv.STARTMENU_CONTROLS],
                             [False] * 6)

            app.click(names.IDC_RECOMMENDED)
            self.assertEqual((mv.alpha(s, tray), mv.alpha(s, start)), (179, 192))
            self.assertEqual([app.stored(n) for n in TARGET_VALUES],
                             ['True', '70', 'True', '75'])
            self.assertEqual((app.position(names.IDC_TASKBAR_SLIDER),
                              app.position(names.IDC_STARTMENU_SLIDER)), (70, 75))
            self.assertTrue(app.checked(names.IDC_TASKBAR_ENABLE))
            self.assertTrue(app.checked(names.IDC_STARTMENU_ENABLE))

            # Real-time mode takes the apply-now button away while it is on.
            app.click(names.IDC_REALTIME_ENABLE)
            self.assertEqual(app.stored(names.REALTIME_ENABLE), 'True')
            self.assertTrue(app.checked(names.IDC_REALTIME_ENABLE))
            self.assertFalse(app.enabled(names.IDC_APPLY_NOW))
            app.click(names.IDC_REALTIME_ENABLE)
            self.assertEqual(app.stored(names.REALTIME_ENABLE), 'False')
            self.assertTrue(app.enabled(names.IDC_APPLY_NOW))

            # The autostart entry: the quoted path of the applier in the current
            # folder. The keep box can be used only while it is there.
            self.assertFalse(app.enabled(names.IDC_KEEP_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertEqual(app.autostart_entry(), r'"C:\Tools\Deriza.exe"')
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertTrue(app.enabled(names.IDC_KEEP_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertIsNone(app.autostart_entry())
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertFalse(app.enabled(names.IDC_KEEP_ENABLE))
            self.assertTrue(app.checked(names.IDC_KEEP_ENABLE))

            self.assertEqual(app.close(), 0)

    def test_keyboard_arrows_on_the_focused_slider(self):
        with harness.WineSession('mistvane-keys') as s:
            tray = s.fixture().wine_taskbar()
            app = mv.Mistvane(s)
            # A click on the thumb gives the slider the focus and leaves it where it is.
            x, y = app.thumb_centre(names.IDC_TASKBAR_SLIDER)
            s.xdotool('mousemove', x, y, 'click', 1)
            self.assertTrue(s.wait_for(lambda: app.stored(names.TASKBAR_PERCENTS) == '70', 5))
            s.xdotool('key', 'Left', 'Left', 'Left')
            self.assertTrue(s.wait_for(lambda: app.text(names.IDC_TASKBAR_PERCENT) == '67%', 5),
                            app.text(names.IDC_TASKBAR_PERCENT))
            self.assertEqual(app.stored(names.TASKBAR_PERCENTS), '67')
            self.assertIsNone(mv.alpha(s, tray), 'real-time mode is off')

            app.click(names.IDC_REALTIME_ENABLE)
            x, y = app.thumb_centre(names.IDC_TASKBAR_SLIDER)
            s.xdotool('mousemove', x, y, 'click', 1)
            s.xdotool('key', 'Right')
            self.assertTrue(s.wait_for(lambda: mv.alpha(s, tray) == 174, 5),  # 68 %
                            mv.alpha(s, tray))
            s.xdotool('key', 'End')
            self.assertTrue(s.wait_for(lambda: mv.alpha(s, tray) is None, 5))
            self.assertEqual(app.stored(names.TASKBAR_PERCENTS), '100')
            self.assertEqual(app.text(names.IDC_TASKBAR_PERCENT), '100%')
            self.assertEqual(app.close(), 0)


# Rows of the loading table: what the store holds before, and what the record
# shows and the store holds after, in normal form.
LOADING_ROWS = [
    ({}, dict(taskbar=(True, 70), start=(True, 75), realtime=False)),
    ({names.TASKBAR_ENABLE: 'TRUE', names.TASKBAR_PERCENTS: '007', names.LEGACY_PERCENTS: '40',
      names.STARTMENU_ENABLE: 'yes', names.STARTMENU_PERCENTS: ' 50',
      names.REALTIME_ENABLE: 'true'},
     dict(taskbar=(True, 7), start=(False, 75), realtime=True)),
    ({names.TASKBAR_ENABLE: '0', names.LEGACY_PERCENTS: '40', names.STARTMENU_PERCENTS: '100',
      names.REALTIME_ENABLE: '1'},
     dict(taskbar=(False, 40), start=(True, 100), realtime=False)),
    ({names.TASKBAR_PERCENTS: 'abc', names.LEGACY_PERCENTS: '40', names.STARTMENU_ENABLE: 'False',
      names.STARTMENU_PERCENTS: '0'},
     dict(taskbar=(True, 70), start=(False, 0), realtime=False)),
]


class LoadingASeededStore(unittest.TestCase):
    def test_rows_of_the_loading_table(self):
        with harness.WineSession('mistvane-loading') as s:
            tray = s.fixture().wine_taskbar()
            start = mv.start_menu_window(s)
            for before, after in LOADING_ROWS:
                with self.subTest(before=before):
                    mv.seed(s, before)
                    app = mv.Mistvane(s)
                    (t_on, t_pct), (s_on, s_pct) = after['taskbar'], after['start']
                    self.assertEqual(
                        [app.stored(n) for n in (names.TASKBAR_ENABLE, names.TASKBAR_PERCENTS,
                                                 names.STARTMENU_ENABLE, names.STARTMENU_PERCENTS,
                                                 names.REALTIME_ENABLE, names.LEGACY_PERCENTS)],
                        [str(t_on), str(t_pct), str(s_on), str(s_pct), str(after['realtime']),
                         None])
                    self.assertEqual((app.checked(names.IDC_TASKBAR_ENABLE),
                                      app.checked(names.IDC_STARTMENU_ENABLE),
                                      app.checked(names.IDC_REALTIME_ENABLE)),
                                     (t_on, s_on, after['realtime']))
                    self.assertEqual((app.position(names.IDC_TASKBAR_SLIDER),
                                      app.position(names.IDC_STARTMENU_SLIDER)), (t_pct, s_pct))
                    self.assertEqual((app.text(names.IDC_TASKBAR_PERCENT),
                                      app.text(names.IDC_STARTMENU_PERCENT)),
                                     ('%d%%' % t_pct, '%d%%' % s_pct))
                    self.assertEqual(app.enabled(names.IDC_TASKBAR_SLIDER), t_on)
                    self.assertEqual(app.enabled(names.IDC_STARTMENU_SLIDER), s_on)
                    self.assertEqual(app.enabled(names.IDC_APPLY_NOW), not after['realtime'])
                    self.assertEqual((mv.alpha(s, tray), mv.alpha(s, start)), (None, None))
                    self.assertEqual(app.close(), 0)

    def test_percent_texts_above_255_give_the_start_values(self):
        # Cut to one byte, "300" would be 44 and "356" 100.
        with harness.WineSession('mistvane-wrapped') as s:
            mv.seed(s, {names.TASKBAR_PERCENTS: '300', names.STARTMENU_PERCENTS: '356'})
            app = mv.Mistvane(s)
            self.assertEqual((app.stored(names.TASKBAR_PERCENTS), app.stored(names.STARTMENU_PERCENTS)),
                             ('70', '75'))
            self.assertEqual((app.position(names.IDC_TASKBAR_SLIDER),
                              app.position(names.IDC_STARTMENU_SLIDER)), (70, 75))
            self.assertEqual((app.text(names.IDC_TASKBAR_PERCENT),
                              app.text(names.IDC_STARTMENU_PERCENT)), ('70%', '75%'))
            self.assertEqual(app.close(), 0)

    def test_autostart_entry_follows_the_applier_file(self):
        with harness.WineSession('mistvane-autostart') as s:
            f = s.fixture()
            # Missing: whatever the entry held is removed and the box is disabled.
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, r'C:\Old\Deriza.exe')
            app = mv.Mistvane(s, applier=False)
            self.assertIsNone(app.autostart_entry())
            self.assertFalse(app.enabled(names.IDC_AUTOSTART_ENABLE))
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)

            # Present, the entry elsewhere: rewritten with this folder's path, quoted.
            folder = r'C:\Program Files\Haze'
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, r'C:\Old\Deriza.exe')
            app = mv.Mistvane(s, folder=folder, applier=True)
            self.assertEqual(app.autostart_entry(), r'"C:\Program Files\Haze\Deriza.exe"')
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertTrue(app.enabled(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)

            # Present without an entry: unchecked and enabled; a click writes it.
            f.reg_del('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE)
            app = mv.Mistvane(s, folder=folder, applier=True)
            self.assertIsNone(app.autostart_entry())
            self.assertFalse(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertTrue(app.enabled(names.IDC_AUTOSTART_ENABLE))
            app.click(names.IDC_AUTOSTART_ENABLE)
            self.assertEqual(app.autostart_entry(), r'"C:\Program Files\Haze\Deriza.exe"')
            self.assertEqual(app.close(), 0)

            # A second entry for the same file, this user's, in another letter
            # case: two would start the applier twice, and this user's goes.
            f.reg_set('HKCU', names.RUN_KEY, names.AUTOSTART_VALUE,
                      r'c:\program files\HAZE\DERIZA.EXE')
            app = mv.Mistvane(s, folder=folder, applier=True)
            self.assertEqual(app.autostart_entry(), r'"C:\Program Files\Haze\Deriza.exe"')
            self.assertIsNone(app.user_autostart_entry())
            self.assertTrue(app.checked(names.IDC_AUTOSTART_ENABLE))
            self.assertEqual(app.close(), 0)


class OneDialogPerUser(unittest.TestCase):
    def test_a_second_start_brings_the_minimised_first_to_the_front(self):
        for locale in (harness.CHINESE, harness.ENGLISH):
            with self.subTest(locale), harness.WineSession('mistvane-second-start',
                                                           locale=locale) as s:
                self.start_twice(s)

    def start_twice(self, s):
        f = s.fixture()
        app = mv.Mistvane(s, applier=True)
        title = f.info(app.hwnd)['text']
        f.post(app.hwnd, WM_SYSCOMMAND, SC_MINIMIZE)
        self.assertTrue(s.wait_for(lambda: f.info(app.hwnd)['style'] & WS_MINIMIZE, 10))
        # What a start writes first, gone, so that a second start's writing shows.
        f.reg_del('HKLM', names.MAKER_KEY, names.PRODUCT_ID)
        f.reg_del('HKCU', names.SETTINGS_KEY, names.TASKBAR_ENABLE)

        self.assertEqual(f.run(app.path, cwd=app.folder), 0)
        self.assertTrue(s.wait_for(lambda: not f.info(app.hwnd)['style'] & WS_MINIMIZE, 10),
                        'the first dialog is still minimised')
        self.assertTrue(s.wait_for(lambda: f.info(app.hwnd)['foreground'], 10),
                        'the first dialog is not in front')
        dialogs = [hwnd for hwnd, cls in f.enum()
                   if cls == '#32770' and f.info(hwnd)['visible'] and
                   f.info(hwnd)['text'] == title]
        self.assertEqual(dialogs, [app.hwnd])
        self.assertIsNone(app.install_folder())
        self.assertIsNone(app.stored(names.TASKBAR_ENABLE))
        # The first still works, and once it is closed a start opens a dialog again.
        app.click(names.IDC_TASKBAR_ENABLE)
        self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'False')
        self.assertEqual(app.close(), 0)
        again = mv.Mistvane(s, applier=True)
        self.assertEqual(again.install_folder(), 'C:\\Tools\\')
        self.assertEqual(again.close(), 0)


class WindowsTwoThousand(unittest.TestCase):
    def test_start_menu_is_hidden_and_left_alone(self):
        with harness.WineSession('mistvane-win2k') as s:
            tray = s.fixture().wine_taskbar()
            start = mv.start_menu_window(s)
            mv.seed(s, {names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '30'})
            app = mv.Mistvane(s, version='win2k')

            self.assertTrue(app.visible(names.IDC_STARTMENU_UNSUPPORTED))
            self.assertEqual([app.visible(c) for c in mv.STARTMENU_CONTROLS], [False] * 3)
            self.assertTrue(app.visible(names.IDC_STARTMENU_ENABLE))
            self.assertFalse(app.enabled(names.IDC_STARTMENU_ENABLE))
            self.assertFalse(app.checked(names.IDC_STARTMENU_ENABLE))
            self.assertEqual(app.stored(names.STARTMENU_ENABLE), 'False')
            self.assertEqual(app.stored(names.STARTMENU_PERCENTS), '30')
            self.assertEqual(app.text(names.IDC_STARTMENU_PERCENT), '100%')
            # Here too the keep box waits for the log-on box.
            self.assertFalse(app.enabled(names.IDC_KEEP_ENABLE))
            s.screenshot(harness.screenshot_path('mistvane-win2k.png'))

            # The buttons act on the taskbar only.
            app.click(names.IDC_RECOMMENDED)
            self.assertEqual(mv.alpha(s, tray), 179)
            self.assertIsNone(mv.alpha(s, start))
            app.click(names.IDC_APPLY_NOW)
            self.assertIsNone(mv.alpha(s, start))
            app.click(names.IDC_RESTORE_ALL)
            self.assertIsNone(mv.alpha(s, tray))
            self.assertEqual(app.stored(names.STARTMENU_PERCENTS), '30')
            self.assertEqual(app.close(), 0)


class StoppedShell(unittest.TestCase):
    def test_apply_now_returns_and_the_dialog_still_answers(self):
        with harness.WineSession('mistvane-stopped-shell') as s:
            f = s.fixture()
            # Wine's own taskbar is there first, so that the stopped one is the
            # later window of the class, which the look-up finds.
            f.wine_taskbar()
            start = mv.start_menu_window(s)
            app = mv.Mistvane(s)
            with harness.stopped_program(s, [names.TASKBAR_CLASS]) as (tray,):
                if f.find(names.TASKBAR_CLASS) != tray:
                    raise harness.HarnessError('the stopped taskbar is not the one found first')
                # The click returns once the command has run: within the fixture's
                # own bound of ten seconds, far above the primitive's one second.
                app.click(names.IDC_APPLY_NOW)
                self.assertIsNone(mv.alpha(s, tray))
                self.assertEqual(mv.alpha(s, start), 192)
                app.click(names.IDC_TASKBAR_ENABLE)
                self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'False')
                self.assertFalse(app.checked(names.IDC_TASKBAR_ENABLE))
            self.assertEqual(app.close(), 0)

# A shell busy this long over each change of its taskbar's style: longer than
# the bound of one second, short enough for the close to wait for it.
SLOW_MS = 3000
# The close waits for the taskbar's change and the start menu's behind it.
SLOW_CLOSE_WAIT = 30


class SlowShell(unittest.TestCase):
    def test_clicks_return_and_the_close_waits_until_both_targets_are_made(self):
        with harness.WineSession('mistvane-slow-shell') as s:
            f = s.fixture()
            f.wine_taskbar()
            app = mv.Mistvane(s)
            # A shell of its own whose taskbar and start menu share a thread
            # that takes three seconds over every change of a window's style.
            shell = [names.DESKTOP_CLASS, names.TASKBAR_CLASS, names.STARTMENU_CLASS]
            with harness.held_program(s, shell, SLOW_MS) as (_desktop, tray, start):
                if f.find(names.TASKBAR_CLASS) != tray:
                    raise harness.HarnessError('the slow taskbar is not the one found first')
                # The click returns within the fixture's own bound of ten
                # seconds; the start menu, queued behind the taskbar, is made
                # once the taskbar's change is over.
                app.click(names.IDC_RECOMMENDED)
                self.assertTrue(s.wait_for(
                    lambda: mv.alpha(s, tray) == 179 and mv.alpha(s, start) == 192, 20),
                    'the start menu behind the slow taskbar was dropped')
                app.click(names.IDC_RESTORE_ALL)
                self.assertTrue(s.wait_for(
                    lambda: mv.alpha(s, tray) is None and mv.alpha(s, start) is None, 20))
                # "推荐值" and at once the close, as Alt+F4 closes the dialog:
                # the process ends only once both windows are made.
                app.click(names.IDC_RECOMMENDED)
                f.post(app.hwnd, mv.WM_CLOSE)
                self.assertEqual(f.wait(app.pid, SLOW_CLOSE_WAIT), 0)
                self.assertEqual(mv.alpha(s, tray), 179)
                self.assertEqual(mv.alpha(s, start), 192)


if __name__ == '__main__':
    harness.run_tests()
