#!/usr/bin/env python3
"""Writes the host tests' copy of the dialog, MainDialogTemplate(), as a C++
source file, from the template in settings_dialog.rc.

Usage: make_dialog_table.py OUTPUT.cpp
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialog_source  # noqa: E402


def cpp_text(text):
    """A UTF-16 literal, every character outside ASCII as a universal name."""
    escaped = text.replace('\\', '\\\\').replace('"', '\\"')
    return 'u"%s"' % ''.join(c if ' ' <= c <= '~' else '\\u%04X' % ord(c) for c in escaped)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    dialog = dialog_source.dialog()
    rows = ['            {%s, %s, %s, 0x%08X},'
            % (row['name'], cpp_text(dialog_source.CLASS_NAMES[row['class']]),
               cpp_text(row['text']), row['style'])
            for row in dialog['controls']]
    source = '\n'.join([
        '// Written by make_dialog_table.py from settings_dialog.rc; not to be edited.',
        '#include "main_dialog.h"',
        '',
        '#include "resource.h"',
        '',
        'const sim::DialogTemplate& MainDialogTemplate()',
        '{',
        '    static const sim::DialogTemplate dialog = {',
        '        0x%08X,' % dialog['style'],
        '        0x%08X,' % dialog['exstyle'],
        '        {',
    ] + rows + [
        '        },',
        '    };',
        '    return dialog;',
        '}',
        '',
    ])
    with open(argv[1], 'w', encoding='ascii', newline='\n') as f:
        f.write(source)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
