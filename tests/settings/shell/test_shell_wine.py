#!/usr/bin/env python3
"""End to end under Wine: the real Mistvane.exe starts, shows its dialog with
every control, carries its icon, writes its product record and ends with exit
code 0 when the dialog is closed; started minimised, its dialog opens
minimised; on systems other than version 5 it shows only the version box, in
Chinese or in English, and writes nothing."""

import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'wine'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'support'))

import dialog_source  # noqa: E402
import harness  # noqa: E402
import names  # noqa: E402
import pe_image as pe  # noqa: E402
import resource_formats as formats  # noqa: E402

mul_div = harness.mul_div

VERSION_ERROR = '请在 Windows 5.x 下运行 Haze Overdeck！'
ENGLISH_VERSION_ERROR = 'Haze Overdeck runs on Windows 2000, XP and Server 2003 only.'

WM_CLOSE = 0x0010
BM_CLICK = 0x00F5
WS_VISIBLE = 0x10000000
WS_MINIMIZE = 0x20000000
SW_SHOWMINNOACTIVE = 7
WS_CLIPSIBLINGS = 0x04000000
DS_3DLOOK = 0x0004
WS_EX_DLGMODALFRAME = 0x0001
WS_EX_NOPARENTNOTIFY = 0x0004
WS_EX_WINDOWEDGE = 0x0100
WS_EX_CONTROLPARENT = 0x00010000

# What the loading puts into the percent labels from an empty store.
LOADED_TEXTS = {names.IDC_TASKBAR_PERCENT: '70%', names.IDC_STARTMENU_PERCENT: '75%'}


def pixels(png, left, top, width, height):
    """Rows of (r, g, b) of a part of a PNG, read through ImageMagick."""
    raw = subprocess.run(
        ['convert', png, '-crop', '%dx%d+%d+%d' % (width, height, left, top), '+repage',
         '-depth', '8', 'rgb:-'], check=True, capture_output=True, timeout=60).stdout
    return [[tuple(raw[3 * (y * width + x):3 * (y * width + x) + 3]) for x in range(width)]
            for y in range(height)]


def caption_icon_distance(png, window_rect, icon):
    """How far the best 16-pixel place in the caption's left end lies from the
    program's 32-pixel icon halved: the mean difference per colour channel over
    the icon's opaque pixels, 255 at worst."""
    _header, image, _mask = icon
    halved = {}
    for y in range(16):
        for x in range(16):
            quad = [image[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)]
            if all(p[3] == 255 for p in quad):
                halved[(x, y)] = tuple(sum(p[i] for p in quad) / 4.0 for i in range(3))
    area = pixels(png, window_rect[0], window_rect[1], 40, 36)
    best = 255.0
    for oy in range(0, 36 - 16):
        for ox in range(0, 40 - 16):
            total = 0.0
            for (x, y), colour in halved.items():
                got = area[oy + y][ox + x]
                total += sum(abs(got[i] - colour[i]) for i in range(3)) / 3.0
            best = min(best, total / len(halved))
    return best


class MistvaneShell(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.exe = harness.exe('Mistvane.exe')
        resources = pe.read_image(cls.exe).resources()
        cls.big_icon = formats.parse_icon_image(resources[(pe.RT_ICON, 2, 0)])  # 32 pixels
        cls.dialog = dialog_source.dialog()
        cls.controls = cls.dialog['controls']

    def dialog_of(self, f, pid):
        found = []

        def shown():
            found[:] = [w for w in f.windows_of(pid) if w[1] == '#32770' and
                        w[2] == self.dialog['title']]
            return bool(found) and f.info(found[0][0])['visible']
        self.assertTrue(harness.wait_for(shown, timeout=30), 'no dialog appeared')
        return found[0][0]

    def test_dialog_under_windows_xp(self):
        with harness.WineSession('mistvane-shell-winxp') as s:
            f = s.fixture()
            s.set_version('Mistvane.exe', 'winxp')
            path = s.copy_in(self.exe, r'C:\Tools')
            with open(s.unix_path(r'C:\Tools\Deriza.exe'), 'wb') as applier:
                applier.write(b'MZ')
            # An autostart entry from an older place, which the start rewrites.
            f.reg_set('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE, r'C:\Old\Deriza.exe')

            pid = f.spawn(path, cwd=r'C:\Tools')
            dialog = self.dialog_of(f, pid)
            info = f.info(dialog)

            with self.subTest('the dialog window'):
                # The dialog manager adds WS_CLIPSIBLINGS and DS_3DLOOK to the style.
                self.assertEqual(info['style'], self.dialog['style'] | WS_VISIBLE |
                                 WS_CLIPSIBLINGS | DS_3DLOOK, hex(info['style']))
                added = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT
                self.assertEqual(info['exstyle'] & ~added, self.dialog['exstyle'],
                                 hex(info['exstyle']))

            d = self.dialog
            units = f.dialog_units(d['face'], d['points'], d['weight'], d['italic'], d['charset'])
            with self.subTest('the dialog size', units=units):
                self.assertEqual(tuple(info['client']), (mul_div(d['rect'][2], units[0], 4),
                                                         mul_div(d['rect'][3], units[1], 8)))

            children = f.children(dialog)
            self.assertEqual([c['id'] for c in children], [row['id'] for row in self.controls])
            for row, child in zip(self.controls, children):
                style = row['style']
                x, y, cx, cy = row['rect']
                with self.subTest(row['name']):
                    self.assertEqual(child['cls'], dialog_source.CLASS_NAMES[row['class']])
                    self.assertEqual(child['text'], LOADED_TEXTS.get(row['id'], row['text']))
                    self.assertEqual(child['style'], style, hex(child['style']))
                    self.assertEqual(child['exstyle'], WS_EX_NOPARENTNOTIFY)
                    self.assertEqual(child['visible'], bool(style & WS_VISIBLE))
                    left, top = mul_div(x, units[0], 4), mul_div(y, units[1], 8)
                    self.assertEqual(child['rect'], (left, top, left + mul_div(cx, units[0], 4),
                                                     top + mul_div(cy, units[1], 8)))

            with self.subTest('the icon in the caption'):
                # Wine answers WM_GETICON for another process's window with
                # nothing, so the icon is looked for where the caption draws it.
                shot = os.path.join(os.path.dirname(s.prefix), 'dialog.png')
                distances = []

                def icon_drawn():
                    s.screenshot(shot)
                    distances.append(caption_icon_distance(shot, info['rect'], self.big_icon))
                    return distances[-1] < 24
                self.assertTrue(harness.wait_for(icon_drawn, timeout=20, interval=0.5),
                                'caption icon differs by %.1f' % distances[-1])
                shutil.copy(shot, harness.screenshot_path('mistvane-winxp.png'))

            with self.subTest('the product record'):
                self.assertEqual(f.reg_get('HKLM', names.MAKER_KEY, names.PRODUCT_ID),
                                 'C:\\Tools\\')
                self.assertEqual(f.reg_get('HKLM', names.SETTINGS_KEY, names.PRODUCT_ID_VALUE),
                                 names.PRODUCT_ID)
                self.assertEqual(f.reg_get('HKLM', names.SETTINGS_KEY, names.BUILD_VERSION_VALUE),
                                 names.BUILD_VERSION)

            with self.subTest('the applier path of the working folder'):
                self.assertEqual(f.reg_get('HKLM', names.RUN_KEY, names.AUTOSTART_VALUE),
                                 r'"C:\Tools\Deriza.exe"')

            f.post(dialog, WM_CLOSE, 0, 0)
            self.assertEqual(f.wait(pid, 30), 0)

    def test_the_show_command_of_its_start(self):
        # As a shortcut set to run minimised starts it.
        with harness.WineSession('mistvane-shell-minimised') as s:
            f = s.fixture()
            s.set_version('Mistvane.exe', 'winxp')
            path = s.copy_in(self.exe, r'C:\Tools')
            pid = f.spawn(path, cwd=r'C:\Tools', show=SW_SHOWMINNOACTIVE)
            dialog = self.dialog_of(f, pid)
            self.assertTrue(f.info(dialog)['style'] & WS_MINIMIZE, hex(f.info(dialog)['style']))
            f.post(dialog, WM_CLOSE, 0, 0)
            self.assertEqual(f.wait(pid, 30), 0)

    def test_only_the_version_box_on_other_systems(self):
        for locale, caption, text in ((harness.CHINESE, '错误', VERSION_ERROR),
                                      (harness.ENGLISH, 'Error', ENGLISH_VERSION_ERROR)):
            with self.subTest(locale):
                self.refusals(locale, caption, text)

    def refusals(self, locale, caption, text):
        with harness.WineSession('mistvane-shell-refusals', locale=locale) as s:
            f = s.fixture()
            path = s.copy_in(self.exe, r'C:\Tools')
            # Windows NT 4 has no user-interface language to ask; Vista has one.
            for version in ('nt40', 'vista'):
                with self.subTest(version):
                    s.set_version('Mistvane.exe', version)
                    pid = f.spawn(path, cwd=r'C:\Tools')
                    boxes = []

                    def box_shown():
                        boxes[:] = [w for w in f.windows_of(pid) if w[1] == '#32770']
                        return bool(boxes)
                    self.assertTrue(harness.wait_for(box_shown, timeout=30), 'no box appeared')
                    self.assertEqual([w[2] for w in boxes], [caption])
                    children = f.children(boxes[0][0])
                    self.assertIn(text, [c['text'] for c in children])
                    buttons = [c for c in children if c['cls'] == 'Button' and c['visible']]
                    self.assertEqual(len(buttons), 1, buttons)
                    f.send(buttons[0]['hwnd'], BM_CLICK, 0, 0)
                    self.assertEqual(f.wait(pid, 30), 0)
            for root, key, name in (('HKLM', names.MAKER_KEY, names.PRODUCT_ID),
                                    ('HKLM', names.SETTINGS_KEY, names.PRODUCT_ID_VALUE),
                                    ('HKLM', names.SETTINGS_KEY, names.BUILD_VERSION_VALUE),
                                    ('HKCU', names.SETTINGS_KEY, names.TASKBAR_ENABLE)):
                with self.subTest('nothing written', name=name):
                    self.assertIsNone(f.reg_get(root, key, name))

if __name__ == '__main__':
    harness.run_tests()
