"""Drives the real Mistvane.exe under Wine as a user would, and reads back the
store, the dialog's controls and the alpha of the shell's windows."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..',
                                'wine'))
import harness  # noqa: E402

SETTINGS_KEY = r'Software\Tembrolite\Rindoak\Haze OverDeck\1.0'
RUN_KEY = r'Software\Microsoft\Windows\CurrentVersion\Run'

WM_CLOSE = 0x0010
WM_SETFOCUS = 0x0007
BM_CLICK = 0x00F5
TBM_GETPOS = 0x0400

IDC_STARTMENU_UNSUPPORTED = 1011
IDC_TASKBAR_LABEL = 1012
IDC_STARTMENU_LABEL = 1013
IDC_TASKBAR_PERCENT = 1014
IDC_STARTMENU_PERCENT = 1015
IDC_TASKBAR_ENABLE = 1021
IDC_STARTMENU_ENABLE = 1022
IDC_REALTIME_ENABLE = 1023
IDC_AUTOSTART_ENABLE = 1024
IDC_TASKBAR_SLIDER = 1031
IDC_STARTMENU_SLIDER = 1032
IDC_APPLY_NOW = 1041
IDC_RECOMMENDED = 1042
IDC_RESTORE_ALL = 1043

TASKBAR_CONTROLS = (IDC_TASKBAR_LABEL, IDC_TASKBAR_SLIDER, IDC_TASKBAR_PERCENT)
STARTMENU_CONTROLS = (IDC_STARTMENU_LABEL, IDC_STARTMENU_SLIDER, IDC_STARTMENU_PERCENT)


def alpha_for(percent):
    """The alpha that a percentage gives; None for 100, which removes the style."""
    return None if percent == 100 else 255 - ((100 - percent) * 255) // 100


def start_menu_window(session):
    """A fixture window of the XP start menu's class; Wine has none of its own."""
    fixture = session.fixture()
    found = fixture.find('DV2ControlHost')
    return found if found else fixture.create('DV2ControlHost')[0]


class Mistvane:
    """One run of Mistvane.exe in a session, started from `folder`."""

    def __init__(self, session, folder=r'C:\Tools', applier=False, version='winxp'):
        self.session = session
        self.fixture = session.fixture()
        self.folder = folder
        session.set_version('Mistvane.exe', version)
        self.path = session.copy_in(harness.exe('Mistvane.exe'), folder)
        applier_file = os.path.join(session.unix_path(folder), 'Deriza.exe')
        if applier and not os.path.exists(applier_file):
            # Any file of that name will do: only its presence is tested.
            session.copy_in(harness.exe('fixture.exe'), folder, 'Deriza.exe')
        if not applier and os.path.exists(applier_file):
            os.remove(applier_file)
        self.pid = self.fixture.spawn(self.path, cwd=folder)
        if not session.wait_for(self._find_dialog, 30):
            raise harness.HarnessError('the settings dialog did not appear')
        self.ids = {c['id']: c['hwnd'] for c in self.fixture.children(self.hwnd)}

    def _find_dialog(self):
        for hwnd, cls, _title in self.fixture.windows_of(self.pid):
            if cls == '#32770' and self.fixture.info(hwnd)['visible']:
                self.hwnd = hwnd
                return True
        return False

    # what the user does
    def click(self, control_id):
        """A click on a check box or push button; done when the command has run."""
        self.fixture.foreground(self.hwnd)
        self.fixture.send(self.ids[control_id], BM_CLICK)

    def thumb_centre(self, slider_id):
        thumb = self.fixture.trackbar(self.ids[slider_id])['thumb']
        return (thumb[0] + thumb[2]) // 2, (thumb[1] + thumb[3]) // 2

    def x_for(self, slider_id, percent):
        """The screen column where the thumb's centre stands at `percent`."""
        channel = self.fixture.trackbar(self.ids[slider_id])['channel']
        thumb = self.fixture.trackbar(self.ids[slider_id])['thumb']
        half = (thumb[2] - thumb[0]) // 2
        left, right = channel[0] + half, channel[2] - half
        return left + (right - left) * percent // 100

    def close(self):
        """Closes the dialog as its caption's close button does; the exit code."""
        self.fixture.post(self.hwnd, WM_CLOSE)
        return self.fixture.wait(self.pid, 20)

    # what the user sees
    def control(self, control_id):
        for child in self.fixture.children(self.hwnd):
            if child['id'] == control_id:
                return child
        raise KeyError(control_id)

    def checked(self, control_id):
        return self.control(control_id)['check'] == 1

    def enabled(self, control_id):
        return self.control(control_id)['enabled']

    def visible(self, control_id):
        return self.control(control_id)['visible']

    def text(self, control_id):
        return self.fixture.text(self.ids[control_id])

    def position(self, slider_id):
        return self.fixture.send(self.ids[slider_id], TBM_GETPOS)

    # what is stored
    def stored(self, name):
        return self.fixture.reg_get('HKCU', SETTINGS_KEY, name)

    def autostart_entry(self):
        return self.fixture.reg_get('HKLM', RUN_KEY, 'Mistvane')


def alpha(session, hwnd):
    """The window's alpha, or None when it is not layered."""
    state = session.fixture().state(hwnd)
    return state['alpha'] if state['layered'] else None


def seed(session, values):
    """The settings key holding exactly `values` (name -> text)."""
    fixture = session.fixture()
    fixture.reg_del_key('HKCU', SETTINGS_KEY)
    for name, text in values.items():
        fixture.reg_set('HKCU', SETTINGS_KEY, name, text)
