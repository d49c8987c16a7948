#!/usr/bin/env python3
"""Writes the host tests' copy of the dialog, MainDialogTemplate() and
EnglishDialogTemplate(), as a C++ source file, from the templates in
settings_dialog.rc.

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


def template_function(function, dialog):
    rows = ['            {%s, %s, %s, 0x%08X},'
            % (row['name'], cpp_text(dialog_source.CLASS_NAMES[row['class']]),
               cpp_text(row['text']), row['style'])
            for row in dialog['controls']]
    return [
        '',
        'const sim::DialogTemplate& %s()' % function,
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
    ]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    source = [
        '// Written by make_dialog_table.py from settings_dialog.rc; not to be edited.',
        '#include "main_dialog.h"',
        '',
        '#include "resource.h"',
    ]
    for function, name in (('MainDialogTemplate', dialog_source.CHINESE),
                           ('EnglishDialogTemplate', dialog_source.ENGLISH)):
        source += template_function(function, dialog_source.dialog(name))
    source = '\n'.join(source + [''])
    with open(argv[1], 'w', encoding='ascii', newline='\n') as f:
        f.write(source)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
