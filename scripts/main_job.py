"""The main job: Mistvane and Deriza under Wine, in Wine's shell desktop with
its own taskbar, which a compositing manager draws blended as its alpha changes.

With an X display, the shell desktop opens there in a window of its own (a
nested X server with its own compositing manager) and Mistvane opens in it for
the user to work. Headless, the job makes the pictures of scripts/pictures.py,
then clicks the recommended values itself and prints what changed. Then Deriza
runs as the log-on would. Mistvane stores "Keep_Enable" "True" at its first
opening, so that Deriza stays for the session as the keeper: once both targets
have what the store holds for them, the job closes it as unticking the box does
and prints its exit code, its count of successes. It exits non-zero when
something was not done.
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'wine'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'support'))
sys.path.insert(0, os.path.join(HERE, '..', 'tests', 'settings', 'behaviour', 'wine'))
import harness  # noqa: E402
import mistvane as mv  # noqa: E402
import names  # noqa: E402
import pictures  # noqa: E402
import shell_desktop  # noqa: E402

FOLDER = pictures.FOLDER
USER_SECONDS = 3600
# Bounds on Deriza's application of both targets and on its end once closed.
MADE_SECONDS = 30
END_SECONDS = 30
KEEP_BOX = '资源管理器重启后恢复透明'
TARGETS = (('taskbar', names.TASKBAR_CLASS, names.TASKBAR_ENABLE, names.TASKBAR_PERCENTS),
           ('start menu', names.STARTMENU_CLASS, names.STARTMENU_ENABLE,
            names.STARTMENU_PERCENTS))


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
        return run_deriza(fixture, deriza, {names.TASKBAR_CLASS: taskbar,
                                            names.STARTMENU_CLASS: start_menu})


def stored_alpha(fixture, switch, percent):
    """The alpha that Deriza gives a target from what Mistvane stored; None
    where the window stays without the layered style (switched off, or 100 %)."""
    if fixture.reg_get('HKCU', names.SETTINGS_KEY, switch) != 'True':
        return None
    return mv.alpha_for(int(fixture.reg_get('HKCU', names.SETTINGS_KEY, percent)))


def shown_alpha(state):
    return state['alpha'] if state['exists'] and state['layered'] else None


def run_deriza(fixture, deriza, windows):
    """Deriza as the log-on starts it, waited for until both targets hold their
    stored opacity, then closed as unticking the box closes it. Answers the
    job's exit status."""
    wanted = {cls: stored_alpha(fixture, switch, percent)
              for _name, cls, switch, percent in TARGETS}
    pid = fixture.spawn(deriza, cwd=FOLDER)
    try:
        made = harness.wait_for(
            lambda: all(shown_alpha(fixture.state(windows[cls])) == wanted[cls]
                        for cls in wanted), MADE_SECONDS)
        for name, cls, _switch, _percent in TARGETS:
            print('%-25s%s' % ('%s after Deriza:' % name, describe(fixture.state(windows[cls]))))
        if not made:
            print('Deriza did not give both targets their stored opacity within %d s'
                  % MADE_SECONDS)
    finally:
        code = end_deriza(fixture, pid)
    if code is None:
        print('Deriza did not end within %d s of its close' % END_SECONDS)
        return 1
    print('Deriza exit code (successful applications): %s' % code)
    return 0 if made else 1


def end_deriza(fixture, pid):
    """Closes the keeper, where Deriza stays as one, and waits for Deriza's
    end: its exit code, None when it runs on."""
    keeper = fixture.find(names.KEEPER_CLASS)
    if keeper:
        print('Deriza stays for the session as the keeper, to give a new taskbar and start'
              ' menu their opacity after Explorer restarts: Mistvane stored "%s" "True"'
              ' (the box "%s") at its opening.' % (names.KEEP_ENABLE, KEEP_BOX))
        print('Closing it as unticking the box does: WM_CLOSE to its hidden window.')
        fixture.post(keeper, pictures.WM_CLOSE)
    return fixture.wait(pid, END_SECONDS)


if __name__ == '__main__':
    sys.exit(main())
