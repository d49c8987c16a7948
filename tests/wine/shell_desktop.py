"""Wine's shell desktop, with its taskbar, under a compositing manager: where a
layered window is drawn blended with what lies behind it, as on Windows.

Wine keeps a layered window's alpha in its server and hands it to X as the
window's _NET_WM_WINDOW_OPACITY, which only a compositing manager turns into
blended pixels; and the manager blends only children of the X root, while
Wine's desktop holds every Windows window inside its own X window. So a window
that is to be seen blended is lifted out to the root, at the same place.
"""

import os
import re
import subprocess
import sys
import time

import harness

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import names  # noqa: E402

SCREEN = (1024, 768)
# The wallpaper: upright bands of these colours (R, G, B), one colour from top
# to bottom, so that the colour behind any pixel of the taskbar is the one
# just above it.
WALLPAPER_BANDS = [(29, 53, 87), (230, 57, 70), (244, 162, 97), (42, 157, 143),
                   (38, 70, 83), (233, 196, 106), (141, 90, 151), (69, 123, 157)]
WALLPAPER = r'C:\windows\haze-bands.bmp'


def _run(command, env, timeout=60):
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=timeout, check=False)
    if result.returncode != 0:
        raise harness.HarnessError('%s failed: %s' % (command[0], result.stderr.decode()))
    return result.stdout


def wallpaper_colour(x):
    """The wallpaper's colour in column x of the screen."""
    return WALLPAPER_BANDS[x * len(WALLPAPER_BANDS) // SCREEN[0]]


def blend(alpha, front, back):
    """The colour (R, G, B, unrounded) in which a window of colour front, drawn
    at alpha, shows over the colour back: what a compositing manager draws."""
    return tuple((alpha * f + (255 - alpha) * b) / 255.0 for f, b in zip(front, back))


def opacity_of(alpha):
    """The _NET_WM_WINDOW_OPACITY that Wine gives an alpha: the byte four times."""
    return alpha * 0x01010101


class ShellDesktop(harness.ClosedAtExit):
    """A Wine session whose programs run in Wine's shell desktop over the band
    wallpaper, with the taskbar lifted out so that its alpha is drawn.

    on_display: an X display on which the session's screen opens as a window;
    without it the screen is headless. locale: the session's, as WineSession
    takes it."""

    def __init__(self, name, on_display=None, locale=harness.CHINESE):
        self.server = harness.XServer(*SCREEN, on_display=on_display)
        self.session = None
        self.compositor = None
        try:
            self.session = harness.WineSession(name, display=self.server.display, locale=locale)
            env = self.session.env
            self.compositor = subprocess.Popen(['xcompmgr'], env=env, stdin=subprocess.DEVNULL,
                                               stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, start_new_session=True)
            self._make_wallpaper()
            # Read when the first program starts: every program of the session
            # then runs inside the one shell desktop, which fills the screen.
            self.session.reg_add(r'HKCU\Software\Wine\Explorer', 'Desktop', 'shell')
            self.session.reg_add(r'HKCU\Software\Wine\Explorer\Desktops', 'shell',
                                 '%dx%d' % SCREEN)
            self.session.reg_add(r'HKCU\Control Panel\Desktop', 'Wallpaper', WALLPAPER)
            self.fixture = self.session.fixture()
            self.taskbar = self._wait_for_taskbar()
            self.lift(self.taskbar)
        except BaseException:
            self.close()
            raise

    def _make_wallpaper(self):
        width, height = SCREEN
        band = width // len(WALLPAPER_BANDS)
        command = ['convert']
        for colour in WALLPAPER_BANDS:
            command += ['-size', '%dx%d' % (band, height), 'xc:rgb(%d,%d,%d)' % colour]
        # The desktop reads uncompressed Windows bitmaps.
        command += ['+append', 'BMP3:' + self.session.unix_path(WALLPAPER)]
        _run(command, self.session.env)

    def _wait_for_taskbar(self):
        found = []

        def shown():
            found[:] = [self.fixture.find(names.TASKBAR_CLASS)]
            return bool(found[0]) and self.fixture.info(found[0])['visible']
        if not harness.wait_for(shown, timeout=60):
            raise harness.HarnessError("Wine's shell desktop showed no taskbar")
        return found[0]

    # X windows
    def _root(self):
        text = _run(['xwininfo', '-root'], self.session.env).decode()
        return int(re.search(r'Window id: (0x[0-9a-f]+)', text).group(1), 16)

    def _parent(self, xid):
        text = _run(['xwininfo', '-children', '-id', str(xid)], self.session.env).decode()
        return int(re.search(r'Parent window id: (0x[0-9a-f]+)', text).group(1), 16)

    def lift(self, hwnd):
        """Moves the window's X window out of the desktop's to the root, where
        the compositing manager draws it blended; Wine keeps drawing into it."""
        xid = self.fixture.x_window(hwnd)
        if not xid:
            raise harness.HarnessError('window %s has no X window of its own' % hwnd)
        root = self._root()
        left, top = self.fixture.info(hwnd)['rect'][:2]
        # The desktop's X window sits at the screen's origin, so the window keeps
        # its coordinates.
        self.session.xdotool('windowreparent', xid, root)
        self.session.xdotool('windowmove', xid, left, top)
        if not harness.wait_for(lambda: self._parent(xid) == root, timeout=10):
            raise harness.HarnessError('window %s stayed inside the desktop' % hwnd)

    def x_opacity(self, hwnd):
        """The window's _NET_WM_WINDOW_OPACITY in X; None when it has none."""
        text = _run(['xprop', '-id', str(self.fixture.x_window(hwnd)),
                     '_NET_WM_WINDOW_OPACITY'], self.session.env).decode()
        found = re.search(r'= (\d+)', text)
        return int(found.group(1)) if found else None

    def wait_drawn(self, hwnd, alpha, timeout=20):
        """Waits until X holds this alpha for the window, which is what the
        compositing manager draws. Wine hands another process's change of a
        window to X only with the changing process's next display work, so X
        may lag behind Wine's server."""
        return harness.wait_for(lambda: self.x_opacity(hwnd) == opacity_of(alpha), timeout,
                                interval=0.1)

    # pictures
    def _screen(self):
        return _run(['import', '-window', 'root', '-depth', '8', 'rgb:-'], self.session.env)

    def picture(self, png_path, timeout=20):
        """Writes the screen as a PNG once two grabs in a row show the same
        pixels: the programs and the compositing manager have drawn."""
        deadline = time.monotonic() + timeout
        grab = self._screen()
        while True:
            time.sleep(0.2)
            previous, grab = grab, self._screen()
            if grab == previous:
                break
            if time.monotonic() >= deadline:
                raise harness.HarnessError('the screen kept changing for %s s' % timeout)
        os.makedirs(os.path.dirname(os.path.abspath(png_path)), exist_ok=True)
        # Without metadata, so that the same pixels give the same file.
        subprocess.run(['convert', '-size', '%dx%d' % SCREEN, '-depth', '8', 'rgb:-', '-strip',
                        'PNG24:' + png_path], input=grab, check=True, timeout=60)
        return png_path

    def close(self):
        if self.session is not None:
            self.session.close()
        if self.compositor is not None and self.compositor.poll() is None:
            self.compositor.terminate()
            self.compositor.wait(10)
        self.server.stop()


def crop(png_path, rect, out_path):
    """Writes the part (left, top, right, bottom) of a picture as a PNG of its own."""
    left, top, right, bottom = rect
    subprocess.run(['convert', png_path, '-crop',
                    '%dx%d+%d+%d' % (right - left, bottom - top, left, top), '+repage', '-strip',
                    'PNG24:' + out_path], check=True, timeout=60)
    return out_path


def pixel(png_path, x, y):
    """The (R, G, B) of one pixel of a picture."""
    raw = subprocess.run(['convert', png_path, '-crop', '1x1+%d+%d' % (x, y), '-depth', '8',
                          'rgb:-'], check=True, capture_output=True, timeout=60).stdout
    return tuple(raw[:3])
