"""Reads the build version from the header that both programs take it from."""

import os
import re

HEADER = os.path.join('common', 'build_version.h')


def read_build_version(source_dir):
    """(numbers, text) of the header: for example (1, 0, 0, 242), '1.0.00.0242'."""
    with open(os.path.join(source_dir, HEADER), encoding='utf-8') as f:
        header = f.read()
    numbers = re.search(r'^#define\s+HAZE_VERSION_NUMBERS\s+(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*$',
                        header, re.MULTILINE)
    text = re.search(r'^#define\s+HAZE_VERSION_TEXT\s+"([^"]*)"\s*$', header, re.MULTILINE)
    if numbers is None or text is None:
        raise ValueError('%s defines no HAZE_VERSION_NUMBERS or HAZE_VERSION_TEXT' % HEADER)
    return tuple(int(n) for n in numbers.groups()), text.group(1)
