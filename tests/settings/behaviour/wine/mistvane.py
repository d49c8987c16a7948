"""Drives the real Mistvane.exe under Wine as a user would, and reads back the
store, the dialog's controls and the alpha of the shell's windows."""

import os
import sys

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402

WM_CLOSE = 0x0010
WM_SETFOCUS = 0x0007
BM_CLICK = 0x00F5
TBM_GETPOS = 0x0400

TASKBAR_CONTROLS = (names.IDC_TASKBAR_LABEL, names.IDC_TASKBAR_SLIDER, names.IDC_TASKBAR_PERCENT)
STARTMENU_CONTROLS = (names.IDC_STARTMENU_LABEL, names.IDC_STARTMENU_SLIDER,
                      names.IDC_STARTMENU_PERCENT)


def alpha_for(percent):
    """The alpha that a percentage gives; None for 100, which removes the style.
    For the positions that a drag reaches, known only at run time. It states the
    rule as the user meets it, percent × 255 / 100 rounded up, rather than the
    programs' way through the fade level, so that the two check each other."""
    return None if percent == 100 else -(-percent * 255 // 100)


def start_menu_window(session):
    """A fixture window of the XP start menu's class; Wine has none of its own."""
    fixture = session.fixture()
    found = fixture.find(names.STARTMENU_CLASS)
    return found if found else fixture.create(names.STARTMENU_CLASS)[0]


class Mistvane:
    """One run of Mistvane.exe in a session, its program file in `folder`,
    started from that folder or, when one is given, from `start_in`. With
    `applier`, a Deriza.exe lies beside it: any file of that name where only
    its presence is tested, or the file at `applier` when it is a path.
    `program` names another program of the build that shows the same dialog."""

    def __init__(self, session, folder=r'C:\Tools', applier=False, version='winxp',
                 start_in=None, program='Mistvane.exe'):
        self.session = session
        self.fixture = session.fixture()
        self.folder = folder
        session.set_version(program, version)
        self.path = session.copy_in(harness.exe(program), folder)
        applier_file = os.path.join(session.unix_path(folder), 'Deriza.exe')
        if isinstance(applier, str):
            session.copy_in(applier, folder, 'Deriza.exe')
        elif applier and not os.path.exists(applier_file):
            session.copy_in(harness.exe('fixture.exe'), folder, 'Deriza.exe')
        if not applier and os.path.exists(applier_file):
            os.remove(applier_file)
        self.pid = self.fixture.spawn(self.path, cwd=start_in or folder)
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
        return self.fixture.reg_get('HKCU', names.SETTINGS_KEY, name)

    def autostart_entry(self):
        """The machine-wide entry, for every user of the machine."""
        return self.fixture.reg_get('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE)

    def user_autostart_entry(self):
        """This user's own entry."""
        return self.fixture.reg_get('HKCU', names.RUN_KEY, names.AUTOSTART_VALUE)

    def install_folder(self):
        """The install folder that the product record names."""
        return self.fixture.reg_get('HKLM', names.MAKER_KEY, names.PRODUCT_ID)


class Drag:
    """The left button of the X server's mouse held on a slider's thumb, so that
    the trackbar itself sends its codes; released at the end."""

    def __init__(self, session, app, slider_id):
        self.session, self.app, self.slider_id = session, app, slider_id
        self.y = app.thumb_centre(slider_id)[1]

    def __enter__(self):
        x, y = self.app.thumb_centre(self.slider_id)
        self.session.xdotool('mousemove', x, y, 'mousedown', 1)
        return self

    def move_to(self, percent):
        self.session.xdotool('mousemove', self.app.x_for(self.slider_id, percent), self.y)

    def __exit__(self, *exc):
        self.session.xdotool('mouseup', 1)
        return False


def alpha(session, hwnd):
    """The window's alpha, or None when it is not layered."""
    state = session.fixture().state(hwnd)
    return state['alpha'] if state['layered'] else None


def seed(session, values):
    """The settings key holding exactly `values` (name -> text)."""
    fixture = session.fixture()
    fixture.reg_del_key('HKCU', names.SETTINGS_KEY)
    for name, text in values.items():
        fixture.reg_set('HKCU', names.SETTINGS_KEY, name, text)
