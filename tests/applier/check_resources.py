#!/usr/bin/env python3
"""Checks the resources of Deriza.exe: nothing but its version block, with the
fixed part and the strings that the program's description gives.

Usage: check_resources.py DERIZA.EXE
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'support'))
import checker_main  # noqa: E402
import pe_image as pe  # noqa: E402
import resource_formats as formats  # noqa: E402

# The fixed part after its signature and structure version.
FIXED_VERSION = {
    'file version': (0x00010000, 0x000000F2), 'product version': (0x00010000, 0x000000F2),
    'flags mask': 0x3F, 'flags': 0, 'operating system': 4, 'file type': 1, 'subtype': 0,
    'date': (0, 0),
}
STRINGS = {
    'Comments': 'KQRX-0001-0002-0002',
    'FileDescription': 'Deriza Window',
    'FileVersion': '1.0.00.0242',
    'InternalName': 'Deriza.exe',
    'OriginalFilename': 'Deriza.exe',
    'ProductVersion': '1.0',
}
# Present with a text of the maker's choosing.
FREE_STRINGS = ('CompanyName', 'ProductName', 'LegalCopyright')
STRING_TABLE = '000004B0'
TRANSLATION = (0x0000, 0x04B0)


def failures(path):
    resources = pe.read_image(path).resources()
    if sorted(resources) != [(pe.RT_VERSION, 1, 0)]:
        return ['resources: expected only the version block 1 under language 0, got %s'
                % sorted(resources)]
    version = formats.parse_version_info(resources[(pe.RT_VERSION, 1, 0)])
    found = []

    def expect(what, got, expected):
        if got != expected:
            found.append('%s: expected %r, got %r' % (what, expected, got))

    expect('root key', version['key'], 'VS_VERSION_INFO')
    expect('fixed part length', version['fixed length'], formats.FIXED_VERSION_LENGTH)
    fixed = version['fixed']
    if fixed is not None:
        expect('fixed part signature', fixed['signature'], formats.FIXED_VERSION_SIGNATURE)
        expect('fixed part', {field: fixed[field] for field in FIXED_VERSION}, FIXED_VERSION)
    expect('version children', sorted(version['children']), ['StringFileInfo', 'VarFileInfo'])
    tables = version['string tables']
    expect('string tables', [name for name, _strings in tables], [STRING_TABLE])
    strings = {}
    for name, (value_type, text) in (tables[0][1].items() if tables else []):
        expect('string %s type' % name, value_type, 1)
        expect('string %s terminator' % name, text[-1:], '\0')
        strings[name] = text.rstrip('\0')
    expect('string names', sorted(strings), sorted(list(STRINGS) + list(FREE_STRINGS)))
    for name, text in STRINGS.items():
        expect('string ' + name, strings.get(name), text)
    for name in FREE_STRINGS:
        if not strings.get(name):
            found.append('string %s: missing or empty' % name)
    variables = version['variables']
    expect('version variables', [name for name, _words in variables], ['Translation'])
    if variables:
        expect('translation', variables[0][1], TRANSLATION)
    return found


if __name__ == '__main__':
    sys.exit(checker_main.run(__doc__, sys.argv, failures, lambda path, count: '%s: %d failed'
                              % (os.path.basename(path), count)))
