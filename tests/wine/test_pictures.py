#!/usr/bin/env python3
"""The pictures show the effect: in the picture after "推荐值" the taskbar's
pixels are the mix of the opaque taskbar and the wallpaper behind it at alpha
179, both in pictures made now and in those that the README shows; and the
README shows every picture, each as large as the one made now."""

import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts'))
import harness  # noqa: E402
import pictures  # noqa: E402

# How far the compositing manager's rounding may take a channel from the mix.
TOLERANCE = 3


class TaskbarBlendsWithTheWallpaper(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.made = pictures.take(harness.screenshot_path('pictures'))

    def test_after_is_the_mix_of_before_and_the_wallpaper(self):
        sources = [('made now', self.made[pictures.BEFORE], self.made[pictures.AFTER]),
                   ('in docs/', os.path.join(pictures.DOCS, pictures.BEFORE),
                    os.path.join(pictures.DOCS, pictures.AFTER))]
        for source, before_png, after_png in sources:
            rows = pictures.taskbar_samples(before_png, after_png)
            opaque = rows[0]['before']
            for row in rows:
                with self.subTest(source, x=row['x']):
                    self.assertEqual(row['wallpaper_shown'], row['wallpaper'],
                                     'the wallpaper is not where the samples expect it')
                    self.assertEqual(row['before'], opaque, 'the taskbar before is not opaque')
                    self.assertGreater(max(abs(b - w) for b, w in zip(opaque, row['wallpaper'])),
                                       60, 'taskbar and wallpaper too alike to tell')
                    for channel, (b, w, a, m) in enumerate(zip(opaque, row['wallpaper'],
                                                               row['after'], row['mix'])):
                        if b != w:
                            self.assertTrue(min(b, w) < a < max(b, w),
                                            'channel %d: %d not between %d and %d'
                                            % (channel, a, b, w))
                        self.assertLessEqual(abs(a - m), TOLERANCE,
                                             'channel %d: %d, the mix is %d' % (channel, a, m))

    def test_the_readme_shows_every_picture_as_made_now(self):
        with open(os.path.join(pictures.ROOT, 'README.md'), encoding='utf-8') as f:
            shown = set(re.findall(r'\]\(docs/([\w.-]+\.png)\)', f.read()))
        self.assertEqual(shown, set(self.made))
        for picture, made in self.made.items():
            with self.subTest(picture):
                self.assertEqual(size(os.path.join(pictures.DOCS, picture)), size(made))


def size(png):
    """(width, height) of a PNG, read through ImageMagick."""
    answer = subprocess.run(['identify', '-format', '%w %h', png], check=True,
                            capture_output=True, timeout=60).stdout.decode()
    return tuple(int(n) for n in answer.split())


if __name__ == '__main__':
    harness.run_tests()
