"""The pictures of what Haze Overdeck does: Mistvane under Wine's shell desktop,
whose taskbar a compositing manager draws blended with the wallpaper.

    python3 scripts/pictures.py [FOLDER]

writes into FOLDER (docs/ when none is given) the whole screen before and
after a click on "推荐值" (the taskbar opaque, then at alpha 179), the
dialog under Windows XP and under Windows 2000 on a Chinese system and under
Windows XP on an English one, and prints the taskbar's pixels over the
wallpaper in both screens.
"""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'wine'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'support'))
import harness  # noqa: E402
import names  # noqa: E402
import shell_desktop  # noqa: E402

DOCS = os.path.join(ROOT, 'docs')
FOLDER = r'C:\Program Files\Haze Overdeck'
# Windows 2000 reads no application manifests, so there the dialog gets Common
# Controls 5.8: its picture is of a copy without the manifest.
WINDOWS_2000_FOLDER = r'C:\Program Files\Haze Overdeck for Windows 2000'

BM_CLICK = 0x00F5
WM_CLOSE = 0x0010
RECOMMENDED_ALPHA = 179  # 70 %

BEFORE, AFTER = 'taskbar-before.png', 'taskbar-after.png'
DIALOG_XP, DIALOG_2000 = 'dialog-winxp.png', 'dialog-win2k.png'
DIALOG_ENGLISH = 'dialog-winxp-english.png'

# Where the taskbar is sampled: its middle row, in the middle of each wallpaper
# band right of the Start button and the one task button.
SAMPLE_ROW = shell_desktop.SCREEN[1] - 10
_BAND = shell_desktop.SCREEN[0] // len(shell_desktop.WALLPAPER_BANDS)
SAMPLE_COLUMNS = [band * _BAND + _BAND // 2
                  for band in range(2, len(shell_desktop.WALLPAPER_BANDS))]
# A row of wallpaper just above the taskbar.
WALLPAPER_ROW = SAMPLE_ROW - 20


def shown_dialog(fixture, pid):
    found = []

    def shown():
        found[:] = [hwnd for hwnd, cls, _title in fixture.windows_of(pid)
                    if cls == '#32770' and fixture.info(hwnd)['visible']]
        return bool(found)
    if not harness.wait_for(shown, timeout=60):
        raise harness.HarnessError('Mistvane showed no dialog')
    return found[0]


def install(desk, folder):
    """Mistvane and Deriza in one folder, as a user unpacks them; Mistvane's path."""
    desk.session.copy_in(harness.exe('Deriza.exe'), folder)
    return desk.session.copy_in(harness.exe('Mistvane.exe'), folder)


def start_mistvane(desk, path, folder):
    pid = desk.fixture.spawn(path, cwd=folder)
    dialog = shown_dialog(desk.fixture, pid)
    desk.fixture.foreground(dialog)
    return pid, dialog


def click_recommended(desk, dialog):
    """Clicks "推荐值"; done when Wine's server holds the taskbar's new alpha."""
    button = next(c['hwnd'] for c in desk.fixture.children(dialog) if c['id'] == names.IDC_RECOMMENDED)
    desk.fixture.send(button, BM_CLICK)
    if not harness.wait_for(
            lambda: desk.fixture.state(desk.taskbar)['alpha'] == RECOMMENDED_ALPHA, timeout=10):
        raise harness.HarnessError('the taskbar did not get alpha %d' % RECOMMENDED_ALPHA)


def close_mistvane(desk, pid, dialog):
    desk.fixture.post(dialog, WM_CLOSE)
    if desk.fixture.wait(pid, 30) != 0:
        raise harness.HarnessError('Mistvane did not end with exit code 0')


def take(folder, name='pictures'):
    """Makes the five pictures in folder; answers their paths by name."""
    os.makedirs(folder, exist_ok=True)
    paths = {picture: os.path.join(folder, picture)
             for picture in (BEFORE, AFTER, DIALOG_XP, DIALOG_2000, DIALOG_ENGLISH)}
    with shell_desktop.ShellDesktop(name) as desk:
        fixture, session = desk.fixture, desk.session
        work = os.path.dirname(session.prefix)

        session.set_version('Mistvane.exe', 'winxp')
        pid, dialog = start_mistvane(desk, install(desk, FOLDER), FOLDER)
        desk.picture(paths[BEFORE])
        click_recommended(desk, dialog)
        if not desk.wait_drawn(desk.taskbar, RECOMMENDED_ALPHA):
            raise harness.HarnessError('X did not get the taskbar\'s alpha')
        desk.picture(paths[AFTER])
        shell_desktop.crop(paths[AFTER], fixture.info(dialog)['rect'], paths[DIALOG_XP])
        close_mistvane(desk, pid, dialog)

        path = install(desk, WINDOWS_2000_FOLDER)
        if fixture.strip_manifest(path) != 1:
            raise harness.HarnessError('Mistvane.exe holds no manifest')
        session.set_version('Mistvane.exe', 'win2k')
        pid, dialog = start_mistvane(desk, path, WINDOWS_2000_FOLDER)
        if not any(m.lower().endswith('\\system32\\comctl32.dll') for m in fixture.modules(pid)):
            raise harness.HarnessError('the copy without manifest got no Common Controls 5.8')
        screen = desk.picture(os.path.join(work, 'windows-2000.png'))
        shell_desktop.crop(screen, fixture.info(dialog)['rect'], paths[DIALOG_2000])
        close_mistvane(desk, pid, dialog)

    # The same dialog on an English system.
    with shell_desktop.ShellDesktop(name + '-english', locale=harness.ENGLISH) as desk:
        fixture = desk.fixture
        work = os.path.dirname(desk.session.prefix)
        desk.session.set_version('Mistvane.exe', 'winxp')
        pid, dialog = start_mistvane(desk, install(desk, FOLDER), FOLDER)
        screen = desk.picture(os.path.join(work, 'english.png'))
        shell_desktop.crop(screen, fixture.info(dialog)['rect'], paths[DIALOG_ENGLISH])
        close_mistvane(desk, pid, dialog)
    return paths


def taskbar_samples(before_png, after_png, alpha=RECOMMENDED_ALPHA):
    """For each sample column: the wallpaper's colour, the wallpaper as the after
    picture shows it above the taskbar, the taskbar before and after, and the
    mix of the opaque taskbar and the wallpaper at the alpha."""
    rows = []
    for x in SAMPLE_COLUMNS:
        wallpaper = shell_desktop.wallpaper_colour(x)
        before = shell_desktop.pixel(before_png, x, SAMPLE_ROW)
        mix = tuple(round(channel)
                    for channel in shell_desktop.blend(alpha, before, wallpaper))
        rows.append({'x': x, 'wallpaper': wallpaper,
                     'wallpaper_shown': shell_desktop.pixel(after_png, x, WALLPAPER_ROW),
                     'before': before, 'after': shell_desktop.pixel(after_png, x, SAMPLE_ROW),
                     'mix': mix})
    return rows


def print_samples(rows):
    print('taskbar pixels (R,G,B) in row %d over the wallpaper:' % SAMPLE_ROW)
    print('%6s  %-13s  %-13s  %-13s  %-13s' % ('x', 'wallpaper', 'before', 'after',
                                               'mix at %d' % RECOMMENDED_ALPHA))
    for row in rows:
        print('%6d  %-13s  %-13s  %-13s  %-13s' % (
            row['x'], '%d,%d,%d' % row['wallpaper'], '%d,%d,%d' % row['before'],
            '%d,%d,%d' % row['after'], '%d,%d,%d' % row['mix']))


def main():
    folder = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else DOCS
    paths = take(folder)
    for path in paths.values():
        print('picture: %s' % os.path.relpath(path))
    print_samples(taskbar_samples(paths[BEFORE], paths[AFTER]))


if __name__ == '__main__':
    main()
