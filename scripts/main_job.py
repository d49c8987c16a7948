"""The main job: Mistvane and Deriza under Wine, in Wine's shell desktop with
its own taskbar, which a compositing manager draws blended as its alpha changes.

With an X display, the shell desktop opens there in a window of its own (a
nested X server with its own compositing manager) and Mistvane opens in it for
the user to work. Headless, the job makes the pictures of scripts/pictures.py,
then clicks the recommended values itself and prints what changed. Then Deriza
runs as the log-on would.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'wine'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'support'))
import harness  # noqa: E402
import names  # noqa: E402
import pictures  # noqa: E402
import shell_desktop  # noqa: E402

FOLDER = pictures.FOLDER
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


def main():
    display = usable_display()
    if not display:
        made = pictures.take(harness.screenshot_path('main-job'), 'main-job-pictures')
        for path in made.values():
            print('picture: %s' % os.path.relpath(path))
    with shell_desktop.ShellDesktop('main-job', on_display=display) as desk:
        session, fixture, taskbar = desk.session, desk.fixture, desk.taskbar
        mistvane = pictures.install(desk, FOLDER)
        deriza = FOLDER + r'\Deriza.exe'
        session.set_version('Mistvane.exe', 'winxp')
        session.set_version('Deriza.exe', 'winxp')
        # Wine has no XP start menu; a stand-in window of its class takes its place.
        start_menu = fixture.create(names.STARTMENU_CLASS)[0]
        print('taskbar before:    %s' % describe(fixture.state(taskbar)))

        pid, dialog = pictures.start_mistvane(desk, mistvane, FOLDER)
        print('Mistvane is running: "%s"' % fixture.text(dialog))

        if display:
            print('Wine\'s desktop is open on %s in the window "Haze Overdeck under Wine".'
                  % display)
            print('Tick "实时透明" (real-time) and drag a slider to watch the taskbar;'
                  ' close the dialog to go on.')
            code = fixture.wait(pid, USER_SECONDS)
        else:
            pictures.click_recommended(desk, dialog)
            print('clicked "推荐值"')
            fixture.post(dialog, pictures.WM_CLOSE)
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
