"""Group Policy under Wine, driven from the templates that the release ships:
each template is read as the policy editor reads it, and the values that
enabling or disabling one of its policies gives are written into the emptied
policy keys of the prefix, in the machine's hive for the machine's class and
in the user's for the user's. Then Deriza takes the policy's values over the
user's, Mistvane shows them greyed and keeps the user's own through every
button, and a Deriza that stays for the session applies changed policy at the
broadcast that Windows' policy client sends after its refresh."""

import os
import sys
import zipfile

TESTS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
sys.path.insert(0, os.path.join(TESTS, 'settings', 'behaviour', 'wine'))
import adm  # noqa: E402
import harness  # noqa: E402
import mistvane as mv  # noqa: E402
import names  # noqa: E402

HIVES = {'MACHINE': 'HKLM', 'USER': 'HKCU'}
ORDINARY_CLASS = 'HazeOrdinary'
VK_TAB = 0x09
VK_MENU = 0x12  # Alt
VK_RIGHT = 0x27
# The user's own settings, which policy is to win over.
OWN = {names.TASKBAR_ENABLE: 'True', names.TASKBAR_PERCENTS: '90',
       names.STARTMENU_ENABLE: 'True', names.STARTMENU_PERCENTS: '90',
       names.KEEP_ENABLE: 'True'}
OWN_ALPHA = mv.alpha_for(90)
START_WAIT = 20
CHANGE_WAIT = 10
END_WAIT = 10


def shipped_templates():
    """{language folder: template} of the release zip that this build packed."""
    build = os.environ['HAZE_WIN_BUILD']
    path = os.path.join(build, 'release', 'HazeOverdeck-%s.zip' % names.BUILD_VERSION)
    with zipfile.ZipFile(path) as archive:
        return {name.split('/')[0]: adm.read(adm.decode(archive.read(name)), adm.WINDOWS_XP)
                for name in archive.namelist() if name.endswith('.adm')}


class PolicyUnderWine(harness.PlayedShell, harness.SessionTestCase):
    SESSION_NAME = 'policy'

    @classmethod
    def set_up_session(cls):
        cls.templates = shipped_templates()
        cls.deriza = cls.session.copy_in(harness.exe('Deriza.exe'), r'C:\Tools')
        cls.session.set_version('Deriza.exe', 'winxp')
        cls.fixture.end_owner(cls.fixture.wine_taskbar())

    def start_afresh(self):
        f = self.fixture
        for hive in HIVES.values():
            f.reg_del_key(hive, names.POLICY_KEY)
        f.reg_del_key('HKCU', names.SETTINGS_KEY)
        for name, text in OWN.items():
            f.reg_set('HKCU', names.SETTINGS_KEY, name, text)
        self.end_shell()
        self.start_shell()

    # policy, as the editor writes it
    def policy(self, cls, switch, enabled, percent=None):
        """Enables (each percent at `percent`, a number or a number by value
        name) or disables the policy of the class that sets `switch`, in every
        shipped language alike; the values written."""
        written = []
        for language, template in sorted(self.templates.items()):
            found = [p for _path, p in adm.policies(template, cls) if p['valuename'] == switch]
            self.assertEqual(len(found), 1, '%s %s %s' % (language, cls, switch))
            percents = {}
            for part in found[0]['parts'] if enabled else ():
                value = percent[part['valuename']] if isinstance(percent, dict) else percent
                self.assertTrue(part['min'] <= value <= part['max'], part)
                percents[part['valuename']] = value
            written.append(adm.settings(found[0], enabled, percents))
        self.assertEqual(written[0], written[1], 'the languages write different values')
        for name, text in written[0].items():
            if text is None:
                self.fixture.reg_del(HIVES[cls], names.POLICY_KEY, name)
            else:
                self.fixture.reg_set(HIVES[cls], names.POLICY_KEY, name, text)
        return written[0]

    def alt(self, letter):
        """An access key: Alt held while the letter's key is pressed."""
        self.fixture.key(VK_MENU, 'down')
        self.fixture.key(ord(letter))
        self.fixture.key(VK_MENU, 'up')

    def own_values(self):
        return {name: self.fixture.reg_get('HKCU', names.SETTINGS_KEY, name) for name in OWN}

    # the cases
    def test_deriza_takes_the_machines_policy_then_the_users_over_the_users_own(self):
        self.policy('MACHINE', names.TASKBAR_ENABLE, True, 40)
        self.policy('USER', names.TASKBAR_ENABLE, True, 60)
        self.policy('USER', names.STARTMENU_ENABLE, False)
        self.policy('USER', names.KEEP_ENABLE, False)
        self.assertEqual(self.fixture.run(self.deriza, cwd=r'C:\Tools', timeout=60), 1)
        # The start menu, switched off by policy, is left alone.
        self.assertEqual(self.alphas(), (mv.alpha_for(40), None))
        self.assertEqual(self.own_values(), OWN)

    def test_every_policy_enabled_and_disabled_in_either_class_reaches_deriza(self):
        ordinary = self.fixture.create(ORDINARY_CLASS)[0]
        self.addCleanup(self.fixture.destroy, ordinary)
        for cls in HIVES:
            with self.subTest(cls=cls):
                self.start_afresh()
                self.fixture.reset(ordinary)
                self.policy(cls, names.TASKBAR_ENABLE, True, 40)
                self.policy(cls, names.STARTMENU_ENABLE, True, 60)
                self.policy(cls, names.KEEP_ENABLE, False)
                self.policy(cls, names.GENERAL_ENABLE, True,
                            {names.GENERAL_PERCENTS: 50, names.GENERAL_RATE: 0})
                # Both targets, the windows of the single pass, the pass.
                self.assertGreaterEqual(
                    self.fixture.run(self.deriza, cwd=r'C:\Tools', timeout=60), 4)
                self.assertEqual(self.alphas(), (mv.alpha_for(40), mv.alpha_for(60)))
                self.assertEqual(mv.alpha(self.session, ordinary), mv.alpha_for(50))

                # Disabled, each leaves its windows as they are.
                for switch in (names.TASKBAR_ENABLE, names.STARTMENU_ENABLE,
                               names.GENERAL_ENABLE):
                    self.policy(cls, switch, False)
                self.fixture.reset(ordinary)
                self.end_shell()
                self.start_shell()
                self.assertEqual(self.fixture.run(self.deriza, cwd=r'C:\Tools', timeout=60), 0)
                self.assertEqual(self.alphas(), (None, None))
                self.assertIsNone(mv.alpha(self.session, ordinary))
                self.assertEqual(self.own_values(), OWN)

    def test_mistvane_shows_policy_greyed_and_keeps_the_users_own_through_every_button(self):
        self.policy('MACHINE', names.TASKBAR_ENABLE, True, 40)
        self.policy('USER', names.STARTMENU_ENABLE, False)
        self.policy('MACHINE', names.KEEP_ENABLE, False)
        app = mv.Mistvane(self.session, applier=True)
        self.addCleanup(app.close)
        shown = {
            'taskbar box': (app.checked(names.IDC_TASKBAR_ENABLE),
                            app.enabled(names.IDC_TASKBAR_ENABLE)),
            'taskbar slider': (app.position(names.IDC_TASKBAR_SLIDER),
                               app.enabled(names.IDC_TASKBAR_SLIDER),
                               app.text(names.IDC_TASKBAR_PERCENT)),
            'start menu box': (app.checked(names.IDC_STARTMENU_ENABLE),
                               app.enabled(names.IDC_STARTMENU_ENABLE)),
            'keep box': (app.checked(names.IDC_KEEP_ENABLE), app.enabled(names.IDC_KEEP_ENABLE)),
            'notice': (app.visible(names.IDC_POLICY_NOTICE), app.text(names.IDC_POLICY_NOTICE)),
        }
        self.assertEqual(shown, {'taskbar box': (True, False),
                                 'taskbar slider': (40, False, '40%'),
                                 'start menu box': (False, False),
                                 'keep box': (False, False),
                                 'notice': (True, '部分设置由系统管理员管理')})
        self.assertEqual(self.own_values(), OWN)

        # Keys: the greyed boxes' access keys, the taskbar slider's label's and
        # a round of Tab with arrows change nothing. Alt+R then ticks real
        # time, which policy does not set: once it shows, the keys before it
        # have been taken.
        self.fixture.foreground(app.hwnd)
        for letter in ('T', 'M', 'E', 'O'):
            self.alt(letter)
            self.fixture.key(VK_RIGHT)
        for _ in range(len(app.ids)):
            self.fixture.key(VK_TAB)
            self.fixture.key(VK_RIGHT)
        self.alt('R')
        self.assertTrue(self.session.wait_for(lambda: app.checked(names.IDC_REALTIME_ENABLE), 5))
        self.assertEqual(app.position(names.IDC_TASKBAR_SLIDER), 40)
        self.assertEqual([app.checked(i) for i in (names.IDC_TASKBAR_ENABLE,
                                                  names.IDC_STARTMENU_ENABLE,
                                                  names.IDC_KEEP_ENABLE)], [True, False, False])
        self.assertEqual(self.own_values(), OWN)
        self.alt('R')
        self.assertTrue(self.session.wait_for(
            lambda: not app.checked(names.IDC_REALTIME_ENABLE), 5))

        for button in (names.IDC_APPLY_NOW, names.IDC_RECOMMENDED, names.IDC_RESTORE_ALL):
            with self.subTest(button=button):
                app.click(button)
                self.assertEqual(self.alphas(), (mv.alpha_for(40), None))
                self.assertEqual(self.own_values(), OWN)
                self.assertEqual(app.position(names.IDC_TASKBAR_SLIDER), 40)

    def test_a_staying_deriza_applies_policy_at_the_policy_broadcast(self):
        pid = self.fixture.spawn(self.deriza, cwd=r'C:\Tools')
        self.addCleanup(self.fixture.kill, pid)
        self.assertTrue(self.session.wait_for(lambda: self.alphas() == (OWN_ALPHA, OWN_ALPHA),
                                              START_WAIT), self.alphas())

        self.policy('MACHINE', names.TASKBAR_ENABLE, True, 40)
        self.policy('USER', names.STARTMENU_ENABLE, True, 60)
        self.fixture.setting_change('Policy')
        self.assertTrue(self.session.wait_for(
            lambda: self.alphas() == (mv.alpha_for(40), mv.alpha_for(60)), CHANGE_WAIT),
            self.alphas())

        # Policy that switches the keeper off ends it at the next broadcast.
        self.policy('USER', names.KEEP_ENABLE, False)
        self.fixture.setting_change('Policy')
        self.assertEqual(self.fixture.wait(pid, END_WAIT), 4)
        self.assertEqual(self.alphas(), (mv.alpha_for(40), mv.alpha_for(60)))
        self.assertEqual(self.own_values(), OWN)


if __name__ == '__main__':
    harness.run_tests()
