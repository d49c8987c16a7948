"""The main job: Mistvane and Deriza under Wine, against Wine's own taskbar.

With an X display, Mistvane opens on it for the user to work; headless, the
job clicks the recommended values itself, saves a screenshot of the dialog and
prints what changed. Then Deriza runs as the log-on would.
"""

import os
import subprocess
import sys

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests')
sys.path.insert(0, os.path.join(TESTS, 'wine'))
sys.path.insert(0, os.path.join(TESTS, 'support'))
import harness  # noqa: E402
import names  # noqa: E402

FOLDER = r'C:\Program Files\Haze Overdeck'
WM_COMMAND = 0x0111
WM_CLOSE = 0x0010
USER_SECONDS = 3600


def usable_display():
    display = os.environ.get('DISPLAY')
    if not display:
        return None
    probe = subprocess.run(['xdpyinfo', '-display', display], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=10, check=False)
    return display if probe.returncode == 0 else None


def describe(state):
    if not state['exists']:
        return 'no window'
    if not state['layered']:
        return 'opaque (not layered)'
    return 'layered, alpha %s' % state['alpha']


def dialog_of(fixture, pid):
    for hwnd, cls, _title in fixture.windows_of(pid):
        if cls == '#32770':
            return hwnd
    return None


def main():
    display = usable_display()
    with harness.WineSession('main-job', display=display) as session:
        fixture = session.fixture()
        mistvane = session.copy_in(harness.exe('Mistvane.exe'), FOLDER)
        deriza = session.copy_in(harness.exe('Deriza.exe'), FOLDER)
        session.set_version('Mistvane.exe', 'winxp')
        session.set_version('Deriza.exe', 'winxp')
        # Wine has no XP start menu; a stand-in window of its class takes its place.
        start_menu = fixture.create(names.STARTMENU_CLASS)[0]
        taskbar = fixture.find(names.TASKBAR_CLASS)
        print('taskbar before:    %s' % describe(fixture.state(taskbar)))

        pid = fixture.spawn(mistvane, cwd=FOLDER)
        if not session.wait_for(lambda: dialog_of(fixture, pid) is not None, timeout=60):
            sys.exit('Mistvane did not show its dialog')
        dialog = dialog_of(fixture, pid)
        print('Mistvane is running: "%s"' % fixture.text(dialog))

        if display:
            print('Work the dialog on %s; close it to go on.' % display)
            code = fixture.wait(pid, USER_SECONDS)
        else:
            button = next(c['hwnd'] for c in fixture.children(dialog)
                          if c['id'] == names.IDC_RECOMMENDED)
            fixture.send(dialog, WM_COMMAND, names.IDC_RECOMMENDED, button)  # what a click sends
            session.wait_for(lambda: fixture.state(taskbar)['alpha'] == 179, timeout=10)
            shot = session.screenshot(harness.screenshot_path('main-job.png'))
            print('clicked "推荐值"; screenshot: %s' % os.path.relpath(shot))
            fixture.post(dialog, WM_CLOSE)
            code = fixture.wait(pid, 30)
        print('Mistvane exit code: %s' % code)
        print('taskbar after:     %s' % describe(fixture.state(taskbar)))
        print('start menu after:  %s' % describe(fixture.state(start_menu)))

        # The log-on: the shell starts over with opaque windows, then Deriza applies.
        fixture.reset(taskbar)
        fixture.reset(start_menu)
        code = fixture.run(deriza, cwd=FOLDER, timeout=60)
        print('Deriza exit code (successful applications): %s' % code)
        print('taskbar after Deriza:    %s' % describe(fixture.state(taskbar)))
        print('start menu after Deriza: %s' % describe(fixture.state(start_menu)))


if __name__ == '__main__':
    main()
