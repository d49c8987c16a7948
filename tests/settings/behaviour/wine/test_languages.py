"""Mistvane.exe under Wine as a Chinese and as an English system: the language
that the locale gives, the English dialog with the same controls in their
places, every text fitting its control in both languages at 96 and at 120 dots
per inch, and the English Windows 2000 notice. The version box in English is
the shell test's."""

import itertools
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import mistvane as mv  # noqa: E402
from mistvane import harness, names  # noqa: E402

sys.path.insert(0, os.path.join(mv.TESTS, 'support'))
import dialog_source  # noqa: E402

BS_TYPEMASK = 0x000F
BS_AUTOCHECKBOX = 0x0003
BS_GROUPBOX = 0x0007
WS_DISABLED = 0x08000000

# Windows draws the dialog's font with other faces than Wine does (Tahoma or
# Microsoft Sans Serif where Wine takes a Chinese face for both languages), so
# every text must leave this share of its room free under Wine.
FIT_MARGIN = 0.05
# Pixels of a control's width that its text cannot use: a push button's edges
# and focus frame, the space before a group box's caption and after it, and
# the gap between a check box's glyph, whose width the system answers, and its text.
BUTTON_FRAME = 8
GROUP_CAPTION_SPACE = 16
CHECK_GLYPH_GAP = 4
# Every text that a percent label can show: the placeholder until the loading,
# then each percentage.
PERCENT_TEXTS = ['?%'] + ['%d%%' % p for p in range(101)]

# The screen's dots per inch: Windows' default, and the large fonts of many
# XP laptops, where fonts and dialog units grow by different roundings.
DPIS = (96, 120)

LANGUAGES = {
    # locale: (user-interface language, code page, template)
    harness.CHINESE: (0x0804, 936, dialog_source.CHINESE),
    harness.ENGLISH: (0x0409, 1252, dialog_source.ENGLISH),
}


def room(control, checkbox):
    """The pixels of a control's width that its text may use."""
    width = control['rect'][2] - control['rect'][0]
    kind = control['style'] & BS_TYPEMASK
    if control['cls'] != 'Button':
        return width
    if kind == BS_AUTOCHECKBOX:
        return width - checkbox - CHECK_GLYPH_GAP
    if kind == BS_GROUPBOX:
        return width - GROUP_CAPTION_SPACE
    return width - BUTTON_FRAME


class Languages(unittest.TestCase):
    def test_each_text_fits_its_control_in_both_languages_at_both_dpis(self):
        for (locale, (ui_language, code_page, template)), dpi in itertools.product(
                LANGUAGES.items(), DPIS):
            source = dialog_source.dialog(template)
            with self.subTest(locale=locale, dpi=dpi), \
                    harness.WineSession('mistvane-fit', locale=locale, dpi=dpi) as s:
                f = s.fixture()
                self.assertEqual(f.language(), (ui_language, ui_language, code_page))
                self.assertEqual(f.dpi(), dpi)
                app = mv.Mistvane(s)
                children = f.children(app.hwnd)
                # The dialog that the program chose: its template's texts.
                percents = (names.IDC_TASKBAR_PERCENT, names.IDC_STARTMENU_PERCENT)
                self.assertEqual([c['text'] for c in children if c['id'] not in percents],
                                 [r['text'] for r in source['controls'] if r['id'] not in percents])
                # Each control with each text that it can show, the hidden
                # notice's among them.
                shown = [(c, text) for c in children if c['text']
                         for text in (PERCENT_TEXTS if c['id'] in percents else [c['text']])]
                widths, checkbox = f.text_widths([text for _c, text in shown], source['face'],
                                                 source['points'], source['weight'],
                                                 source['italic'], source['charset'])
                for (control, text), width in zip(shown, widths):
                    with self.subTest(locale=locale, dpi=dpi, text=text):
                        free = room(control, checkbox)
                        self.assertLessEqual(width * (1 + FIT_MARGIN), free,
                                             '%r is %d pixels wide, its control leaves %d'
                                             % (text, width, free))
                self.assertEqual(app.close(), 0)

    def test_the_english_dialog_has_the_controls_in_their_places(self):
        english = dialog_source.dialog(dialog_source.ENGLISH)
        with harness.WineSession('mistvane-english', locale=harness.ENGLISH) as s:
            f = s.fixture()
            app = mv.Mistvane(s, applier=True)
            units = f.dialog_units(english['face'], english['points'], english['weight'],
                                   english['italic'], english['charset'])
            children = f.children(app.hwnd)
            # Nothing starts the applier at log-on, so the keep box is greyed.
            self.assertEqual([(c['id'], c['cls'], c['style']) for c in children],
                             [(r['id'], dialog_source.CLASS_NAMES[r['class']],
                               r['style'] | (WS_DISABLED if r['id'] == names.IDC_KEEP_ENABLE
                                             else 0))
                              for r in english['controls']])
            for row, child in zip(english['controls'], children):
                x, y, cx, cy = row['rect']
                left, top = harness.mul_div(x, units[0], 4), harness.mul_div(y, units[1], 8)
                with self.subTest(row['name']):
                    self.assertEqual(child['rect'],
                                     (left, top, left + harness.mul_div(cx, units[0], 4),
                                      top + harness.mul_div(cy, units[1], 8)))
            self.assertEqual(f.info(app.hwnd)['text'], english['title'])
            self.assertEqual((app.text(names.IDC_TASKBAR_PERCENT),
                              app.text(names.IDC_STARTMENU_PERCENT)), ('70%', '75%'))
            # Behaviour is the Chinese dialog's; one command shows it is wired alike.
            app.click(names.IDC_TASKBAR_ENABLE)
            self.assertEqual(app.stored(names.TASKBAR_ENABLE), 'False')
            self.assertTrue(app.enabled(names.IDC_AUTOSTART_ENABLE))
            s.screenshot(harness.screenshot_path('mistvane-winxp-english.png'))
            self.assertEqual(app.close(), 0)

    def test_windows_2000_notice_in_english(self):
        with harness.WineSession('mistvane-english-2000', locale=harness.ENGLISH) as s:
            app = mv.Mistvane(s, version='win2k')
            self.assertTrue(app.visible(names.IDC_STARTMENU_UNSUPPORTED))
            self.assertEqual(app.text(names.IDC_STARTMENU_UNSUPPORTED),
                             'Not available on Windows 2000')
            self.assertEqual([app.visible(c) for c in mv.STARTMENU_CONTROLS], [False] * 3)
            self.assertFalse(app.enabled(names.IDC_STARTMENU_ENABLE))
            self.assertEqual(app.close(), 0)


if __name__ == '__main__':
    harness.run_tests()
