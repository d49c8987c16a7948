"""Deriza under Wine: the real program as a process of its own, the settings in
the prefix's registry, the shell's windows played by the fixture."""

import contextlib
import os
import sys
import time
import unittest

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402

ORDINARY_CLASS = 'HazeOrdinary'
ORDINARY_COUNT = 12
EXCLUDED_CLASSES = (names.TASKBAR_CLASS, names.STARTMENU_CLASS, names.DESKTOP_CLASS)

BOTH_TARGETS = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '70',
                names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '75'}
# 40 % gives alpha 102.
GENERAL_ONCE = {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '0', names.GENERAL_PERCENTS: '40'}
GENERAL_ALPHA = 102
REG_DWORD = 4

# Bounds of the waits for a running Deriza, far above what it needs.
FIRST_PASS_WAIT = 20
STILL_RUNNING_WAIT = 2
# A pass after a pause of one second at most, plus room for a slow machine.
REAPPLY_WAIT = 1 + 10
# A run beside a stopped program waits at most the primitive's bound of one
# second for each of its windows; this leaves room for a slow machine.
STOPPED_RUN_WAIT = 60
# A stopped taskbar is tried again for a minute before the run ends.
TRIES_WAIT = 60
# A window busy this long in its style change would hold a change without a
# bound far beyond STOPPED_RUN_WAIT.
HOLD_MS = 120000
# Longer than the bound of one second, short enough for a run to wait for it.
SLOW_MS = 3000
HELD_CLASS = 'HazeHeld'
FARM_CLASS = 'HazeFarm'
FARM_COUNT = 20


class DerizaUnderWine(harness.SessionTestCase):
    SESSION_NAME = 'applier'

    @classmethod
    def set_up_session(cls):
        cls.deriza = cls.session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        cls.fixture.create(names.STARTMENU_CLASS)
        # The fixture is the shell: its desktop window is the registered one.
        cls.desktop = cls.fixture.create_desktop()
        cls.ordinary = cls.fixture.create(ORDINARY_CLASS, count=ORDINARY_COUNT)
        cls.tray = cls.fixture.wine_taskbar()
        cls.start_menu = cls.fixture.find(names.STARTMENU_CLASS)

    def start_afresh(self):
        """No settings stored, and no window layered."""
        f = self.fixture
        f.reg_del_key('HKCU', names.SETTINGS_KEY)
        for hwnd, _cls in f.enum():
            f.reset(hwnd)

    def prepare(self, version, values):
        self.session.set_version('Deriza.exe', version)
        for name, text in values.items():
            self.fixture.reg_set('HKCU', names.SETTINGS_KEY, name, text)

    def run_deriza(self):
        return self.fixture.run(self.deriza, cwd=r'C:\Tools', timeout=60)

    def alpha(self, hwnd):
        state = self.fixture.state(hwnd)
        self.assertTrue(state['exists'], hwnd)
        return state['alpha'] if state['layered'] else None

    def assert_ordinary_untouched(self):
        self.assertEqual([self.alpha(h) for h in self.ordinary], [None] * ORDINARY_COUNT)

    def test_windows_xp_applies_both_targets(self):
        self.prepare('winxp', BOTH_TARGETS)
        self.assertEqual(self.run_deriza(), 2)
        self.assertEqual(self.alpha(self.tray), 179)
        self.assertEqual(self.alpha(self.start_menu), 192)
        self.assertIsNone(self.alpha(self.desktop))
        self.assert_ordinary_untouched()

    def test_server_2003_applies_both_targets(self):
        self.prepare('win2003', BOTH_TARGETS)
        self.assertEqual(self.run_deriza(), 2)
        self.assertEqual(self.alpha(self.tray), 179)
        self.assertEqual(self.alpha(self.start_menu), 192)

    def test_windows_2000_ignores_the_start_menu(self):
        self.prepare('win2k', BOTH_TARGETS)
        self.assertEqual(self.run_deriza(), 1)
        self.assertEqual(self.alpha(self.tray), 179)
        self.assertIsNone(self.alpha(self.start_menu))

    def test_switched_off_taskbar_stays_as_it_was(self):
        self.fixture.set_alpha(self.tray, 77)
        self.prepare('winxp', {names.TASKBAR_ENABLE: 'False', names.TASKBAR_PERCENTS: '40',
                               names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '100'})
        self.fixture.set_alpha(self.start_menu, 77)
        self.assertEqual(self.run_deriza(), 1)
        self.assertEqual(self.alpha(self.tray), 77)
        self.assertIsNone(self.alpha(self.start_menu))

    def test_other_systems_change_nothing(self):
        for version in ('nt40', 'vista'):
            with self.subTest(version=version):
                self.start_afresh()
                self.fixture.set_alpha(self.tray, 77)
                values = dict(BOTH_TARGETS)
                values.update(GENERAL_ONCE)
                self.prepare(version, values)
                self.assertEqual(self.run_deriza(), 0)
                self.assertEqual(self.alpha(self.tray), 77)
                self.assertIsNone(self.alpha(self.start_menu))
                self.assert_ordinary_untouched()

    def test_single_general_pass_counts_every_window(self):
        values = dict(BOTH_TARGETS)
        values.update(GENERAL_ONCE)
        self.prepare('winxp', values)
        before = self.fixture.enum()
        code = self.run_deriza()
        after = self.fixture.enum()
        self.assertEqual(sorted(before), sorted(after), 'windows came or went during the run')
        excluded = {self.tray, self.start_menu, self.desktop}
        others = [hwnd for hwnd, _cls in after if hwnd not in excluded]
        self.assertGreaterEqual(len(others), ORDINARY_COUNT)
        self.assertEqual(code, 2 + len(others) + 1)
        self.assertEqual({(hwnd, cls): self.alpha(hwnd) for hwnd, cls in after
                          if hwnd in others},
                         {(hwnd, cls): GENERAL_ALPHA for hwnd, cls in after if hwnd in others})
        self.assertEqual(self.alpha(self.tray), 179)
        self.assertEqual(self.alpha(self.start_menu), 192)
        self.assertIsNone(self.alpha(self.desktop))

    def test_nonzero_rate_keeps_applying(self):
        # 5 gives pauses of 50 ms; without a rate they last one second.
        for rate in ('5', None):
            with self.subTest(rate=rate):
                self.start_afresh()
                values = {names.GENERAL_ENABLE: 'True', names.GENERAL_PERCENTS: '40'}
                if rate is not None:
                    values[names.GENERAL_RATE] = rate
                self.prepare('winxp', values)
                self.keeps_applying()

    def test_percent_texts_above_255_are_refused_whole(self):
        # Cut to one byte, "300" would be 44, "256" 0 and a rate of "256" a single pass.
        values = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '300',
                  names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '75',
                  names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '0', names.GENERAL_PERCENTS: '256'}
        self.prepare('winxp', values)
        self.assertEqual(self.run_deriza(), 1)
        self.assertIsNone(self.alpha(self.tray))
        self.assertEqual(self.alpha(self.start_menu), 192)
        self.assert_ordinary_untouched()

        self.start_afresh()
        self.prepare('winxp', {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '256',
                               names.GENERAL_PERCENTS: '40'})
        self.keeps_applying()

    def test_a_dword_percent_leaves_every_window_as_it_was(self):
        # As Registry Editor stores 50 typed into a new DWORD value; read as
        # text, its bytes would be "2".
        self.prepare('winxp', {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '0'})
        self.fixture.reg_set_raw('HKCU', names.SETTINGS_KEY, names.GENERAL_PERCENTS, REG_DWORD,
                                 (50).to_bytes(4, 'little'))
        before = {hwnd: self.alpha(hwnd) for hwnd, _cls in self.fixture.enum()}
        self.assertEqual(self.run_deriza(), 0)
        self.assertEqual({hwnd: self.alpha(hwnd) for hwnd in before}, before)

    def test_all_windows_pass_ends_and_counts_only_the_windows_that_answered(self):
        f = self.fixture
        self.prepare('winxp', GENERAL_ONCE)
        with harness.stopped_program(self.session, ['HazeStopped', 'HazeStopped']) as stopped:
            excluded = {self.tray, self.start_menu, self.desktop}
            # Nothing here may send the stopped windows a message.
            windows = f.enum_full()
            stopped_pid = [w['pid'] for w in windows if w['hwnd'] == stopped[0]][0]
            answering = [w['hwnd'] for w in windows
                         if w['hwnd'] not in excluded and w['pid'] != stopped_pid]
            self.assertGreater(len([w for w in windows if w['pid'] == stopped_pid]), 1)
            code = f.run(self.deriza, cwd=r'C:\Tools', timeout=STOPPED_RUN_WAIT)
            self.assertEqual(code, len(answering) + 1)
            self.assertEqual([self.alpha(h) for h in stopped], [None, None])
            self.assertEqual({h: self.alpha(h) for h in answering},
                             {h: GENERAL_ALPHA for h in answering})

    def test_stopped_taskbar_is_skipped_and_the_start_menu_still_applied(self):
        f = self.fixture
        self.prepare('winxp', BOTH_TARGETS)
        with harness.stopped_program(self.session, [names.TASKBAR_CLASS]) as (tray,):
            if f.find(names.TASKBAR_CLASS) != tray:
                raise harness.HarnessError('the stopped taskbar is not the one found first')
            code = f.run(self.deriza, cwd=r'C:\Tools', timeout=STOPPED_RUN_WAIT + TRIES_WAIT)
            self.assertEqual(code, 1)
            self.assertIsNone(self.alpha(tray))
            self.assertEqual(self.alpha(self.start_menu), 192)

    def answering_windows(self, held=None):
        """The windows that a pass changes: all but those of the shell's classes
        and, when `held` is given, those of the process that owns it."""
        windows = self.fixture.enum_full()
        held_pid = [w['pid'] for w in windows if w['hwnd'] == held][0] if held else None
        return [w['hwnd'] for w in windows
                if w['cls'] not in EXCLUDED_CLASSES and w['pid'] != held_pid]

    def test_single_pass_ends_once_windows_slow_over_their_style_change_have_it(self):
        f = self.fixture
        self.prepare('winxp', GENERAL_ONCE)
        with harness.held_program(self.session, [HELD_CLASS, HELD_CLASS], SLOW_MS) as held:
            answering = self.answering_windows(held[0])
            # The slow program's every window: its thread's hidden ones as well.
            slow = len(self.answering_windows()) - len(answering)
            started = time.monotonic()
            code = f.run(self.deriza, cwd=r'C:\Tools', timeout=STOPPED_RUN_WAIT)
            # The first slow window is waited for a second, the others, of the
            # same thread, queued behind it; the end waits for them all, and
            # counts them once made.
            self.assertGreaterEqual(time.monotonic() - started, 2 * SLOW_MS / 1000)
            self.assertEqual(code, len(answering) + slow + 1)
            self.assertEqual([self.alpha(h) for h in held], [GENERAL_ALPHA, GENERAL_ALPHA])
            self.assertEqual({h: self.alpha(h) for h in answering},
                             {h: GENERAL_ALPHA for h in answering})

    def test_sixteen_held_threads_leave_a_later_farm_its_opacity(self):
        f = self.fixture
        self.prepare('winxp', {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '10',
                               names.GENERAL_PERCENTS: '40'})
        with contextlib.ExitStack() as held:
            for _ in range(16):
                held.enter_context(harness.held_program(self.session, [HELD_CLASS], HOLD_MS))
            pid = f.spawn(self.deriza, cwd=r'C:\Tools')
            farm = []
            try:
                self.assertTrue(self.session.wait_for(
                    lambda: self.alpha(self.ordinary[0]) == GENERAL_ALPHA, FIRST_PASS_WAIT))
                farm = f.create(FARM_CLASS, count=FARM_COUNT)
                self.assertTrue(self.session.wait_for(
                    lambda: all(self.alpha(h) == GENERAL_ALPHA for h in farm), REAPPLY_WAIT),
                    'the farm did not get its opacity beside the held threads')
            finally:
                f.kill(pid)
                for hwnd in farm:
                    f.destroy(hwnd)

    def test_repeating_pass_goes_on_beside_a_window_that_holds_its_style_change(self):
        self.prepare('winxp', {names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '1',
                               names.GENERAL_PERCENTS: '40'})
        with harness.held_program(self.session, [HELD_CLASS], HOLD_MS):
            self.keeps_applying()

    @contextlib.contextmanager
    def shell_taskbar_beside_another_program(self):
        """A taskbar of the shell's (the desktop's program here is the fixture),
        and a second fixture process, another program; both gone on leaving."""
        shell_tray = self.fixture.create(names.TASKBAR_CLASS)[0]
        try:
            other = harness.Fixture(self.session)
            try:
                yield shell_tray, other
            finally:
                other.close()
        finally:
            self.fixture.destroy(shell_tray)

    def test_another_programs_taskbar_neither_takes_the_target_nor_the_pass(self):
        f = self.fixture
        with self.shell_taskbar_beside_another_program() as (shell_tray, other):
            foreign = other.create(names.TASKBAR_CLASS)[0]
            if f.find(names.TASKBAR_CLASS) != foreign:
                raise harness.HarnessError('the other taskbar is not the one found first')
            self.prepare('winxp', {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '60',
                                   names.GENERAL_ENABLE: 'True', names.GENERAL_RATE: '0',
                                   names.GENERAL_PERCENTS: '50'})
            answering = self.answering_windows()
            code = f.run(self.deriza, cwd=r'C:\Tools', timeout=STOPPED_RUN_WAIT)
            # The shell's taskbar, each window of the pass and the pass itself.
            self.assertEqual(code, 1 + len(answering) + 1)
            self.assertEqual(self.alpha(shell_tray), 153)
            self.assertIsNone(self.alpha(foreign))
            self.assertIsNone(self.alpha(self.tray))

    def test_another_programs_desktop_above_the_shells_decides_nothing(self):
        f = self.fixture
        with self.shell_taskbar_beside_another_program() as (shell_tray, other):
            other_desktop = other.create(names.DESKTOP_CLASS)[0]
            foreign = other.create(names.TASKBAR_CLASS)[0]
            if (f.find(names.DESKTOP_CLASS), f.find(names.TASKBAR_CLASS)) != (other_desktop,
                                                                              foreign):
                raise harness.HarnessError("the other program's windows are not found first")
            self.prepare('winxp', {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '60'})
            self.assertEqual(self.run_deriza(), 1)
            self.assertEqual(self.alpha(shell_tray), 153)
            self.assertIsNone(self.alpha(foreign))
            self.assertIsNone(self.alpha(other_desktop))

    def keeps_applying(self):
        f = self.fixture
        target = self.ordinary[0]
        pid = f.spawn(self.deriza, cwd=r'C:\Tools')
        try:
            self.assertTrue(self.session.wait_for(
                lambda: self.alpha(target) == GENERAL_ALPHA, FIRST_PASS_WAIT))
            self.assertIsNone(f.wait(pid, STILL_RUNNING_WAIT), 'Deriza ended by itself')
            f.reset(target)
            self.assertTrue(self.session.wait_for(
                lambda: self.alpha(target) == GENERAL_ALPHA, REAPPLY_WAIT),
                'the opaque window was not given the opacity again')
            f.set_alpha(target, 77)
            self.assertTrue(self.session.wait_for(
                lambda: self.alpha(target) == GENERAL_ALPHA, REAPPLY_WAIT),
                'the window given another alpha was not given the opacity again')
            self.assertIsNone(self.alpha(self.desktop))
        finally:
            f.kill(pid)


class DerizaBesideASlowShell(unittest.TestCase):
    def test_start_ends_only_once_both_targets_are_made(self):
        # A session of its own, whose shell is the slow program alone: its
        # desktop is the one registered.
        with harness.WineSession('applier-slow-shell') as s:
            f = s.fixture()
            deriza = s.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
            s.set_version('Deriza.exe', 'winxp')
            for name, text in BOTH_TARGETS.items():
                f.reg_set('HKCU', names.SETTINGS_KEY, name, text)
            shell = [names.DESKTOP_CLASS, names.TASKBAR_CLASS, names.STARTMENU_CLASS]
            with harness.held_program(s, shell, SLOW_MS) as (_desktop, tray, start):
                started = time.monotonic()
                code = f.run(deriza, cwd=r'C:\Tools', timeout=STOPPED_RUN_WAIT)
                # Never layered without its alpha once Deriza has ended; the
                # start menu, of the taskbar's thread, was queued behind it.
                self.assertGreaterEqual(time.monotonic() - started, SLOW_MS / 1000)
                self.assertEqual(code, 2)
                for hwnd, alpha in ((tray, 179), (start, 192)):
                    state = f.state(hwnd)
                    self.assertEqual((state['layered'], state['alpha']), (True, alpha))


if __name__ == '__main__':
    harness.run_tests()
