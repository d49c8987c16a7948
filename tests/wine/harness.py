"""Harness of the end-to-end tests: the real Windows programs under Wine.

Every session gets its own copy of a prepared 32-bit prefix and its own
headless X server, so that sessions never see each other's registry or
windows. Every wait is bounded.
"""

import contextlib
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import names  # noqa: E402

SOURCE_DIR = os.environ.get(
    'HAZE_SOURCE_DIR',
    os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..')))
BUILD_DIR = os.environ.get('HAZE_WIN_BUILD', os.path.join(SOURCE_DIR, 'build', 'win'))
# Prefixes and screenshots live beside the build trees.
WORK_DIR = os.path.join(os.path.dirname(os.path.abspath(BUILD_DIR)), 'wine')
SCREENSHOT_DIR = os.path.join(os.path.dirname(os.path.abspath(BUILD_DIR)), 'screenshots')

WINE = shutil.which('wine') or '/usr/bin/wine'
WINESERVER = shutil.which('wineserver') or '/usr/bin/wineserver'

# Faces that the dialogs and captions ask for, drawn with a font that has the
# Chinese characters.
CJK_FONT = 'WenQuanYi Micro Hei'
REPLACED_FACES = ['MS Shell Dlg', 'MS Shell Dlg 2', 'Tahoma', 'Microsoft Sans Serif',
                  'MS Sans Serif', 'SimSun', 'NSimSun', '宋体']


WINE_OWN_FONTS = ['/usr/share/wine/fonts/marlett.ttf']
# Changing how the prefix is prepared changes this, so that it is made again.
TEMPLATE_VERSION = 'fonts-2 zh_CN\n'

# Wine takes the user-interface language and the code page from the C library's
# locale, and only from one that the machine has (scripts/setup.sh makes both).
# The programs are made for Chinese systems, so sessions are Chinese unless a
# test asks for English; C.UTF-8 would count as English.
CHINESE = 'zh_CN.UTF-8'
ENGLISH = 'en_US.UTF-8'


class HarnessError(Exception):
    pass


REG_SZ = 1


class StoredValueError(AssertionError):
    """A value that is not stored as the programs store every value."""


def stored_text(where, value_type, data):
    """The text of a value as the programs write it: REG_SZ, whole characters and
    one 0 character, the last, counted in its size. Anything else fails the test."""
    chars = [data[i:i + 2] for i in range(0, len(data), 2)]
    if (value_type != REG_SZ or len(data) % 2 != 0 or not chars or chars[-1] != b'\0\0'
            or b'\0\0' in chars[:-1]):
        raise StoredValueError('%s is not REG_SZ text with one terminator: type %d, bytes %s'
                               % (where, value_type, data.hex() or '(none)'))
    return data[:-2].decode('utf-16-le')


# Files that scenarios run in place of the build's programs, by file name, and
# the folder below the screenshots that such a run writes to.
_replaced_programs = {}
_screenshot_folder = ''


def replace_program(name, path, screenshot_folder):
    """Runs the scenarios that follow on another file of that name, keeping their
    screenshots apart from those of the build's program."""
    global _screenshot_folder
    _replaced_programs[name] = path
    _screenshot_folder = screenshot_folder


def exe(name):
    """The path of a program of the Windows build, or of its replacement."""
    if name in _replaced_programs:
        return _replaced_programs[name]
    for root, _dirs, files in os.walk(BUILD_DIR):
        if name in files:
            return os.path.join(root, name)
    raise HarnessError('%s is not built in %s' % (name, BUILD_DIR))


def mul_div(number, numerator, denominator):
    """MulDiv, with which the dialog manager turns dialog units into pixels."""
    product = number * numerator
    half = denominator // 2
    return (product + half) // denominator if product >= 0 else -((-product + half) // denominator)


def wait_for(predicate, timeout=10.0, interval=0.05):
    """Polls until the predicate holds or the deadline passes."""
    deadline = time.monotonic() + timeout
    while True:
        if predicate():
            return True
        if time.monotonic() >= deadline:
            return False
        time.sleep(interval)


class XServer:
    """A headless X server on a display number of its own choosing; with
    on_display, a nested one that shows its screen in a window there."""

    def __init__(self, width=1024, height=768, on_display=None):
        read_end, write_end = os.pipe()
        if on_display is None:
            command, env = ['Xvfb', '-screen', '0', '%dx%dx24' % (width, height)], None
        else:
            command = ['Xephyr', '-screen', '%dx%d' % (width, height),
                       '-title', 'Haze Overdeck under Wine']
            env = dict(os.environ, DISPLAY=on_display)
        self.process = subprocess.Popen(
            command + ['-displayfd', str(write_end), '-nolisten', 'tcp', '-noreset'],
            pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        number = b''
        deadline = time.monotonic() + 30
        try:
            while not number.endswith(b'\n'):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise HarnessError('%s did not report its display' % command[0])
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise HarnessError('%s ended before reporting its display' % command[0])
                number += chunk
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_end)
        self.display = ':' + number.decode().strip()

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)


def wine_environment(prefix, display, locale=CHINESE):
    env = dict(os.environ)
    # Wine wants a home even where the caller's environment has none.
    env.setdefault('HOME', WORK_DIR)
    env.update({
        'WINEPREFIX': prefix,
        'WINEARCH': 'win32',
        'WINEDEBUG': '-all',
        'WINEDLLOVERRIDES': 'mscoree,mshtml=',
        'DISPLAY': display,
        'LANG': locale,
        'LC_ALL': locale,
    })
    return env


def _run(command, env, timeout):
    return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout, check=False)


def _reg_add(env, key, name, data, timeout=60, value_type='REG_SZ'):
    result = _run([WINE, 'reg', 'add', key, '/v', name, '/t', value_type, '/d', data, '/f'], env,
                  timeout)
    if result.returncode != 0:
        raise HarnessError('wine reg add %s %s failed: %s' % (key, name, result.stdout))


def _read_text(path):
    with open(path) as f:
        return f.read()


@contextlib.contextmanager
def template_prefix():
    """The prepared prefix that sessions copy. It is made once under an
    exclusive lock; copies are taken under a shared one, so that a prefix is
    never made anew while a session copies it."""
    template = os.path.join(WORK_DIR, 'template')
    stamp = os.path.join(template, '.prepared')
    os.makedirs(WORK_DIR, exist_ok=True)
    with open(os.path.join(WORK_DIR, 'template.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.path.exists(stamp) and _read_text(stamp) == TEMPLATE_VERSION:
            fcntl.flock(lock, fcntl.LOCK_SH)
            yield template
            return
        shutil.rmtree(template, ignore_errors=True)
        server = XServer()
        env = wine_environment(template, server.display)
        try:
            result = _run([WINE, 'wineboot', '-i'], env, 300)
            if result.returncode != 0:
                raise HarnessError('wineboot failed: %s' % result.stdout)
            for face in REPLACED_FACES:
                _reg_add(env, r'HKCU\Software\Wine\Fonts\Replacements', face, CJK_FONT)
            # Without a window manager Wine draws the captions itself.
            _reg_add(env, r'HKCU\Software\Wine\X11 Driver', 'Decorated', 'N')
            # The caption buttons are Marlett glyphs; without the font they draw as letters.
            for font in WINE_OWN_FONTS:
                if os.path.exists(font):
                    shutil.copy(font, os.path.join(template, 'drive_c', 'windows', 'Fonts'))
            _run([WINESERVER, '-w'], env, 120)
        finally:
            _run([WINESERVER, '-k'], env, 60)
            server.stop()
        with open(stamp, 'w') as marker:
            marker.write(TEMPLATE_VERSION)
        fcntl.flock(lock, fcntl.LOCK_SH)
        yield template


class Fixture:
    """The fixture program, driven over its standard input and output."""

    def __init__(self, session):
        self.session = session
        self.process = subprocess.Popen(
            [WINE, exe('fixture.exe')], env=session.env, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self._buffer = b''
        ready = self._answer(60)
        if not ready.get('ready'):
            raise HarnessError('the fixture did not start: %r' % ready)

    def _answer(self, timeout):
        deadline = time.monotonic() + timeout
        fd = self.process.stdout.fileno()
        while b'\n' not in self._buffer:
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
                raise HarnessError('the fixture did not answer within %s s' % timeout)
            chunk = os.read(fd, 65536)
            if not chunk:
                raise HarnessError('the fixture ended')
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b'\n', 1)
        return json.loads(line.decode('utf-8'))

    def command(self, *fields, timeout=30):
        """Sends one command; answers its JSON reply, raising on an error."""
        line = '\t'.join(str(f) for f in fields) + '\n'
        self.process.stdin.write(line.encode('utf-8'))
        self.process.stdin.flush()
        answer = self._answer(timeout)
        if not answer.get('ok'):
            raise HarnessError('%s: %s' % (fields[0], answer.get('error')))
        return answer

    # windows
    def create(self, cls, count=1, exstyle=0):
        return self.command('create', cls, count, exstyle)['hwnds']

    def create_desktop(self):
        """A window of the desktop's class, registered as the shell's desktop
        window (SetShellWindow), as a shell registers its own: this process is
        then the shell. Wine's explorer registers none; the registration ends
        with the window, or with this process, and another is refused while it
        lasts, so a test that starts its shell again lets the old one end
        first. Answers the handle."""
        hwnd = self.create(names.DESKTOP_CLASS)[0]
        self.command('shellwindow', hwnd)
        return hwnd

    def find(self, cls):
        return self.command('find', cls)['hwnd']

    def wine_taskbar(self, timeout=30):
        """Wine's own taskbar window. Wine's explorer makes it when the session's
        first program asks for the desktop, which can be a moment after the
        fixture has started, so it is waited for, with a deadline."""
        found = []

        def made():
            found[:] = [self.find(names.TASKBAR_CLASS)]
            return bool(found[0])
        if not wait_for(made, timeout):
            raise HarnessError("Wine's explorer made no Shell_TrayWnd within %d s" % timeout)
        return found[0]

    def find_title(self, title):
        return self.command('findtitle', title)['hwnd']

    def state(self, hwnd):
        answer = self.command('state', hwnd)
        return {'exists': answer['exists'], 'layered': answer['layered'],
                'alpha': answer['alpha']}

    def reset(self, hwnd):
        self.command('reset', hwnd)

    def set_alpha(self, hwnd, alpha):
        self.command('setalpha', hwnd, alpha)

    def destroy(self, hwnd):
        self.command('destroy', hwnd)

    def enum(self):
        return [(w['hwnd'], w['cls']) for w in self.command('enum')['windows']]

    def enum_full(self):
        return self.command('enum')['windows']

    def children(self, hwnd):
        children = self.command('children', hwnd)['children']
        for child in children:
            child['rect'] = tuple(child['rect'])
        return children

    def info(self, hwnd):
        return self.command('info', hwnd)

    def text(self, hwnd):
        return self.command('text', hwnd)['text']

    def dialog_units(self, face, points, weight=0, italic=0, charset=1):
        """(x, y) pixels of 4 horizontal and 8 vertical dialog units, the base
        units of a dialog of the fixture's own with that font."""
        answer = self.command('dlgunits', face, points, weight, italic, charset)
        return answer['x'], answer['y']

    def text_widths(self, texts, face, points, weight=0, italic=0, charset=1):
        """(widths, check box): the pixel widths of the texts on one line in the
        font of a dialog of the fixture's own with that font, an access key's
        "&" drawn as the controls draw it, and the width of a check box's glyph."""
        answer = self.command('textwidths', face, points, weight, italic, charset, *texts)
        return answer['widths'], answer['checkbox']

    def dpi(self):
        """The screen's dots per inch, as the system answers them to a program."""
        return self.command('dpi')['dpi']

    # keyboard
    def key(self, virtual_key, action='press'):
        """A key through the system's input, to the focus of the foreground
        window: 'down', 'up', or 'press' for both."""
        self.command('key', virtual_key, action)

    def focus(self, hwnd):
        """The window that has the keyboard focus in the thread of `hwnd`, 0 when none."""
        return self.command('focus', hwnd)['hwnd']

    def language(self):
        """The user-interface language, the user's default language and the
        code page, as the system answers them to a program."""
        answer = self.command('language')
        return answer['ui'], answer['user'], answer['codepage']

    def trackbar(self, hwnd):
        """A trackbar's thumb and channel rectangles, in screen coordinates, and
        its position."""
        answer = self.command('trackbar', hwnd)
        return {'thumb': tuple(answer['thumb']), 'channel': tuple(answer['channel']),
                'pos': answer['pos']}

    def move_watch(self, x, y, hwnd, timeout_ms=1000):
        """Moves the mouse to (x, y) by SendInput and waits for the window's alpha
        to change: (changed, microseconds, alpha; 256 when not layered)."""
        answer = self.command('movewatch', x, y, hwnd, timeout_ms,
                              timeout=timeout_ms / 1000 + 30)
        return answer['changed'], answer['micros'], answer['alpha']

    def send(self, hwnd, msg, wparam=0, lparam=0):
        return self.command('send', hwnd, msg, wparam, lparam)['result']

    def post(self, hwnd, msg, wparam=0, lparam=0):
        self.command('post', hwnd, msg, wparam, lparam)

    def foreground(self, hwnd):
        self.command('foreground', hwnd)

    def broadcast(self, message_name):
        """The registered message to every top-level window, as SendNotifyMessageW
        sends it: the call waits for none of them."""
        self.command('broadcast', message_name)

    def setting_change(self, text):
        """WM_SETTINGCHANGE with `text` to every top-level window, as Windows'
        policy client sends "Policy"; back once each has answered or a few
        seconds have passed."""
        self.command('settingchange', text, timeout=60)

    # registry
    def reg_set(self, root, key, name, text):
        self.command('regset', root, key, name, text)

    def reg_set_raw(self, root, key, name, value_type, data):
        self.command('regsetraw', root, key, name, value_type, bytes(data).hex())

    def reg_get(self, root, key, name):
        """The text of a value that the programs write, or None when it is absent;
        see stored_text for what else fails the test."""
        found = self.reg_get_raw(root, key, name)
        if found is None:
            return None
        return stored_text('%s\\%s\\%s' % (root, key.rstrip('\\'), name), *found)

    def reg_get_raw(self, root, key, name):
        answer = self.command('regget', root, key, name)
        return (answer['type'], bytes.fromhex(answer['hex'])) if answer['present'] else None

    def reg_del(self, root, key, name):
        return self.command('regdel', root, key, name)['deleted']

    def reg_del_key(self, root, key):
        return self.command('regdelkey', root, key)['deleted']

    def reg_read_only(self, root, key):
        """Leaves every user only reading the key, as a limited user meets the
        machine-wide hive: creating it, setting and deleting values fail."""
        self.command('regreadonly', root, key)

    # processes
    def run(self, path, cwd='', timeout=30):
        answer = self.command('run', _command_line(path), cwd, int(timeout * 1000),
                              timeout=timeout + 30)
        return answer['code']

    def spawn(self, path, cwd='', show=''):
        """Starts a program and answers its process id; `show`, a show command
        (SW_...), is handed to it as a shortcut's "Run" setting hands it."""
        return self.command('spawn', _command_line(path), cwd, show)['pid']

    def wait(self, pid, timeout):
        return self.command('wait', pid, int(timeout * 1000), timeout=timeout + 30)['code']

    def kill(self, pid):
        self.command('kill', pid)

    def end_owner(self, hwnd):
        """Ends the process that owns the window, as a crash would; returns once
        it has ended."""
        self.command('endowner', hwnd, timeout=60)

    def windows_of(self, pid):
        return [(w['hwnd'], w['cls'], w['text'])
                for w in self.command('windows', pid)['windows']]

    def modules(self, pid):
        """The files of the modules that the process has loaded."""
        return self.command('modules', pid)['modules']

    # program files
    def strip_manifest(self, path):
        """Takes the application manifest out of a program file; answers how many
        manifests it held."""
        return self.command('stripmanifest', path, timeout=60)['removed']

    def short_path(self, path):
        """The 8.3 path of a file or folder that exists."""
        return self.command('shortpath', path)['path']

    # X windows
    def x_window(self, hwnd):
        """The X window that Wine draws a top-level window into."""
        return self.command('xwindow', hwnd)['xid']

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write(b'quit\n')
                self.process.stdin.flush()
                self.process.wait(10)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait(10)
        with contextlib.suppress(OSError):  # a broken pipe still holding unsent bytes
            self.process.stdin.close()
        self.process.stdout.close()


def _command_line(path):
    return '"%s"' % path if ' ' in path and not path.startswith('"') else path


def program_window(program, cls, exstyle):
    """A top-level window of the class for a program that plays a shell: one of
    the desktop's class is registered as the shell's desktop window."""
    if cls == names.DESKTOP_CLASS:
        return program.create_desktop()
    return program.create(cls, 1, exstyle)[0]


@contextlib.contextmanager
def stopped_program(session, classes, exstyle=0):
    """A second fixture process that owns one top-level window of each class (a
    desktop's registered as the shell's, see program_window) and is then
    stopped (SIGSTOP), so that its thread answers no message, as a hung
    program's would. Yields the handles; on leaving, the process is continued
    and ended."""
    program = Fixture(session)
    try:
        hwnds = [program_window(program, cls, exstyle) for cls in classes]
        os.kill(program.process.pid, signal.SIGSTOP)
        try:
            yield hwnds
        finally:
            os.kill(program.process.pid, signal.SIGCONT)
    finally:
        program.close()


@contextlib.contextmanager
def held_program(session, classes, hold_ms, exstyle=0):
    """A second fixture process that owns one top-level window of each class (a
    desktop's registered as the shell's, see program_window) and takes
    `hold_ms` over every change of their style, as a program busy in its
    style-change handler does; its thread answers WM_NULL at once until such a
    change comes. Yields the handles; on leaving, the process is ended."""
    program = Fixture(session)
    try:
        hwnds = [program_window(program, cls, exstyle) for cls in classes]
        program.command('holdstyle', hold_ms)
        yield hwnds
    finally:
        # Its thread may sleep inside a style change: it is not asked to quit.
        program.process.kill()
        program.process.wait(10)
        program.close()


class BusyShell:
    """A second fixture process that plays the shell: a desktop registered as
    the shell's (see program_window), a taskbar and a start menu, on one
    thread, as self.desktop, self.tray and self.start_menu."""

    def __init__(self, session):
        self.program = Fixture(session)
        try:
            self.desktop, self.tray, self.start_menu = [
                program_window(self.program, cls, 0)
                for cls in (names.DESKTOP_CLASS, names.TASKBAR_CLASS, names.STARTMENU_CLASS)]
        except BaseException:
            self.program.close()
            raise

    def busy(self, milliseconds):
        """From now on the shell looks at no message for that long, as a shell
        loading its tray icons and start-up programs at log-on does: past five
        seconds the system counts it as hung. Returns at once."""
        self.program.command('busy', milliseconds)

    def close(self):
        self.program.close()


@contextlib.contextmanager
def busy_shell(session):
    """A BusyShell for the block; ended on leaving."""
    shell = BusyShell(session)
    try:
        yield shell
    finally:
        shell.close()


# The system's DLLs make up most of a prefix and Wine never writes them: sessions
# share them through hard links and get copies of everything else.
SHARED_PREFIX_PARTS = (os.sep + 'system32' + os.sep, os.sep + 'winsxs' + os.sep)


def _link_or_copy(source, target):
    if any(part in source for part in SHARED_PREFIX_PARTS):
        os.link(source, target)
    else:
        shutil.copy2(source, target)


class ClosedAtExit:
    """A resource for a with statement: close() ends it, at the statement's end
    or when its set-up fails half way."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


class WineSession(ClosedAtExit):
    """A prefix of its own and an X display of its own, for one test."""

    def __init__(self, name, display=None, locale=CHINESE, dpi=None):
        """display: an X display to use instead of a headless server of its own;
        locale: the C library's locale, from which Wine takes the language;
        dpi: the dots per inch of the screen, where not the prefix's 96."""
        self.name = name
        sessions = os.path.join(WORK_DIR, 'sessions')
        os.makedirs(sessions, exist_ok=True)
        self.prefix = os.path.join(tempfile.mkdtemp(prefix=name + '-', dir=sessions), 'prefix')
        self._fixture = None
        self.server = None
        try:
            with template_prefix() as template:
                shutil.copytree(template, self.prefix, symlinks=True,
                                copy_function=_link_or_copy,
                                ignore=shutil.ignore_patterns('.prepared'))
            if display is None:
                self.server = XServer()
                display = self.server.display
            self.display = display
            self.env = wine_environment(self.prefix, self.display, locale)
            if dpi is not None:
                # Read when a process starts, as Windows reads it at log-on.
                _reg_add(self.env, r'HKCU\Control Panel\Desktop', 'LogPixels', str(dpi),
                         value_type='REG_DWORD')
        except BaseException:
            self.close()
            raise

    def fixture(self):
        """The session's fixture program, started on first use."""
        if self._fixture is None:
            self._fixture = Fixture(self)
        return self._fixture

    def reg_add(self, key, name, data):
        """A text value written with Wine's own reg, before any program of the
        session runs: settings that Wine reads when a process starts."""
        _reg_add(self.env, key, name, data)

    def set_version(self, exe_name, version):
        self.fixture().reg_set('HKCU', r'Software\Wine\AppDefaults' + '\\' + exe_name,
                               'Version', version)

    def unix_path(self, windows_path):
        drive, rest = windows_path[0].lower(), windows_path[2:].lstrip('\\')
        if drive != 'c':
            raise HarnessError('only drive C: maps into the prefix')
        return os.path.join(self.prefix, 'drive_c', *[p for p in rest.split('\\') if p])

    def copy_in(self, path, folder=r'C:\Tools', name=None):
        """Copies a file into a folder of drive C:, answering its Windows path."""
        target = self.unix_path(folder)
        os.makedirs(target, exist_ok=True)
        name = name or os.path.basename(path)
        shutil.copy(path, os.path.join(target, name))
        return folder.rstrip('\\') + '\\' + name

    def make_dir(self, folder):
        os.makedirs(self.unix_path(folder), exist_ok=True)
        return folder

    def start(self, path, *args, cwd=None):
        """Starts a program with wine itself; its exit status keeps 8 bits only."""
        return subprocess.Popen([WINE, path] + list(args), env=self.env,
                                cwd=self.unix_path(cwd) if cwd else None,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, start_new_session=True)

    def wait_for(self, predicate, timeout=10.0, interval=0.05):
        return wait_for(predicate, timeout, interval)

    def screenshot(self, png_path):
        os.makedirs(os.path.dirname(os.path.abspath(png_path)), exist_ok=True)
        result = _run(['import', '-window', 'root', '-display', self.display, png_path],
                      self.env, 60)
        if result.returncode != 0:
            raise HarnessError('screenshot failed: %s' % result.stdout)
        return png_path

    def xdotool(self, *args):
        result = _run(['xdotool'] + [str(a) for a in args], self.env, 30)
        if result.returncode != 0:
            raise HarnessError('xdotool %s failed: %s' % (args, result.stdout))
        return result.stdout.decode('utf-8', 'replace').strip()

    def close(self):
        with contextlib.suppress(Exception):
            if self._fixture is not None:
                self._fixture.close()
        if getattr(self, 'env', None) is not None:
            with contextlib.suppress(Exception):
                _run([WINESERVER, '-k'], self.env, 60)
        if self.server is not None:
            self.server.stop()
        if not os.environ.get('HAZE_KEEP_PREFIX'):
            shutil.rmtree(os.path.dirname(self.prefix), ignore_errors=True)


# The registered message with which a shell that starts again tells every
# top-level window that its taskbar and start menu are new.
TASKBAR_CREATED = 'TaskbarCreated'


class PlayedShell:
    """A shell's taskbar and start menu played by the case's fixture
    (self.fixture), as self.tray and self.start_menu."""

    @classmethod
    def take_over_shell(cls):
        """Deriza copied into the session as cls.deriza, and Wine's taskbar
        ended, as Wine's explorer never makes it again: the case plays it."""
        cls.deriza = cls.session.copy_in(exe('Deriza.exe'), r'C:\Tools')
        cls.fixture.end_owner(cls.fixture.wine_taskbar())

    def restart_shell_without_settings(self):
        """No settings stored, and new opaque shell windows."""
        self.fixture.reg_del_key('HKCU', names.SETTINGS_KEY)
        self.end_shell()
        self.start_shell()

    def end_shell(self):
        for cls in (names.TASKBAR_CLASS, names.STARTMENU_CLASS):
            hwnd = self.fixture.find(cls)
            if hwnd:
                self.fixture.destroy(hwnd)

    def start_shell(self, announce=False):
        """New opaque windows of both classes, then, when asked, the broadcast."""
        self.tray = self.fixture.create(names.TASKBAR_CLASS)[0]
        self.start_menu = self.fixture.create(names.STARTMENU_CLASS)[0]
        if announce:
            self.fixture.broadcast(TASKBAR_CREATED)

    def alphas(self):
        """The alpha of the taskbar and of the start menu, None where not layered."""
        result = []
        for hwnd in (self.tray, self.start_menu):
            state = self.fixture.state(hwnd)
            result.append(state['alpha'] if state['layered'] else None)
        return tuple(result)


class SessionTestCase(unittest.TestCase):
    """Cases that share one session, named by SESSION_NAME: cls.session and its
    fixture cls.fixture. What every case finds in the session is made once by
    set_up_session; each case then starts with start_afresh."""

    SESSION_NAME = None

    @classmethod
    def setUpClass(cls):
        cls.session = WineSession(cls.SESSION_NAME)
        try:
            cls.fixture = cls.session.fixture()
            cls.set_up_session()
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    @classmethod
    def set_up_session(cls):
        """Made once, before the first case."""

    def setUp(self):
        self.start_afresh()

    def start_afresh(self):
        """What each case starts from."""


def screenshot_path(name):
    """Where a screenshot of that name is kept; the folder exists."""
    folder = os.path.join(SCREENSHOT_DIR, _screenshot_folder)
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


def run_tests():
    """Runs the calling script's unittest cases; exits nonzero on a failure."""
    result = unittest.main(module='__main__', exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() else 1)
