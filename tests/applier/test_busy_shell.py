"""Deriza under Wine beside a shell that looks at no message for a while after
Deriza's start, as Explorer often does at log-on while it loads its tray icons
and start-up programs: three seconds (the shell answers slowly), and eight
(past five seconds the system counts it as hung). Whether it stays or not,
Deriza ends with both targets right; one that does not stay ends with its count
of both."""

import os
import sys
import time

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402

WM_CLOSE = 0x0010

TARGETS = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '70',
           names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '75'}
ALPHAS = (179, 192)

# Far above the busy time and the tries that follow it.
MADE_WAIT = 20
END_WAIT = 20


class DerizaBesideABusyShell(harness.SessionTestCase):
    SESSION_NAME = 'applier-busy-shell'

    @classmethod
    def set_up_session(cls):
        cls.deriza = cls.session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        cls.session.set_version('Deriza.exe', 'winxp')
        for name, text in TARGETS.items():
            cls.fixture.reg_set('HKCU', names.SETTINGS_KEY, name, text)

    def alphas(self, shell):
        result = []
        for hwnd in (shell.tray, shell.start_menu):
            state = self.fixture.state(hwnd)
            result.append(state['alpha'] if state['layered'] else None)
        return tuple(result)

    def check_run(self, busy_ms, keep):
        f = self.fixture
        f.reg_set('HKCU', names.SETTINGS_KEY, names.KEEP_ENABLE, keep)
        with harness.busy_shell(self.session) as shell:
            shell.busy(busy_ms)
            started = time.monotonic()
            pid = f.spawn(self.deriza, cwd=r'C:\Tools')
            try:
                made = self.session.wait_for(lambda: self.alphas(shell) == ALPHAS, MADE_WAIT)
                print('busy %d ms: %s %.1f s after the start' %
                      (busy_ms, 'both made' if made else 'not made', time.monotonic() - started))
                self.assertTrue(made, self.alphas(shell))
                if keep == 'True':
                    self.assertIsNone(f.wait(pid, 0.5), 'the keeper ended')
                    f.post(f.find(names.KEEPER_CLASS), WM_CLOSE)
                self.assertEqual(f.wait(pid, END_WAIT), 2)
            finally:
                f.kill(pid)

    def test_a_shell_that_answers_after_three_seconds(self):
        for keep in ('False', 'True'):
            with self.subTest(keep=keep):
                self.check_run(3000, keep)

    def test_a_shell_hung_for_eight_seconds(self):
        for keep in ('False', 'True'):
            with self.subTest(keep=keep):
                self.check_run(8000, keep)


if __name__ == '__main__':
    harness.run_tests()
