#!/usr/bin/env python3
"""Checks the resources of Mistvane.exe field by field: the dialog template
IDD_MAIN against its statement in settings_dialog.rc, the icon group, the
application manifest and the version block, and the identifiers of
resource.h. The file's size and its imports are the executable check's
(tests/pe).

Usage: check_resources.py MISTVANE.EXE SOURCE_DIR
"""

import os
import sys
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'support'))
import dialog_source  # noqa: E402
import names  # noqa: E402
import pe_image as pe  # noqa: E402
import resource_formats as formats  # noqa: E402

DIALOG_ID = 102
ICON_ID = 128
# What the template statement DIALOGEX makes of every dialog: an extended
# template without menu or class of its own. The rest comes from the source.
EXTENDED_TEMPLATE = {'version': 1, 'signature': 0xFFFF, 'help': 0, 'menu': None, 'class': None,
                     'trailing': 0}
DIALOG_FIELDS = ('exstyle', 'style', 'rect', 'title', 'points', 'weight', 'italic', 'charset',
                 'face')

MANIFEST_LINES = [
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>',
    '<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">',
    '  <assemblyIdentity version="%s" processorArchitecture="X86"' % names.BUILD_VERSION +
    ' name="Haze Overdeck" type="win32"/>',
    '  <description>Windows XP Visual Styles.</description>',
    '  <dependency>',
    '    <dependentAssembly>',
    '      <assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls"'
    ' version="6.0.0.0" processorArchitecture="X86" publicKeyToken="6595b64144ccf1df"'
    ' language="*"/>',
    '    </dependentAssembly>',
    '  </dependency>',
    '</assembly>',
]
MANIFEST = b'\xef\xbb\xbf' + ''.join(line + '\r\n' for line in MANIFEST_LINES).encode('utf-8')

# The fixed part of the version block, after its signature and structure version.
FIXED_VERSION = {
    'file version': (0x00010000, 0x000000F2), 'product version': (0x00010000, 0x000000F2),
    'flags mask': 0x3F, 'flags': 0, 'operating system': 4, 'file type': 1, 'subtype': 0,
    'date': (0, 0),
}
STRINGS = {
    'FileVersion': names.BUILD_VERSION,
    'ProductVersion': '1.0',
    'InternalName': 'Mistvane.exe',
    'OriginalFilename': 'Mistvane.exe',
    'Comments': 'KQRX-0001-0002-0001',
}
# Present with a text of the maker's choosing.
FREE_STRINGS = ('CompanyName', 'ProductName', 'FileDescription', 'LegalCopyright')

ICON_SIZES = (48, 32, 24, 16)


class Checker:
    def __init__(self):
        self.failures = []
        self.checks = 0

    def equal(self, what, got, expected):
        self.checks += 1
        if got != expected:
            self.failures.append('%s: expected %s, got %s' % (what, show(expected), show(got)))

    def true(self, what, condition, detail=''):
        self.checks += 1
        if not condition:
            self.failures.append('%s%s' % (what, (': ' + detail) if detail else ''))


def show(value):
    if isinstance(value, int) and not isinstance(value, bool) and value > 9:
        return '0x%X' % value
    if isinstance(value, bytes) and len(value) > 40:
        return '%d bytes starting %r' % (len(value), value[:40])
    return repr(value)


def check_dialog(c, resources, source):
    data = resources.get((pe.RT_DIALOG, DIALOG_ID, 0))
    c.true('dialog %d stored under the neutral language' % DIALOG_ID, data is not None)
    if data is None:
        return
    dialog = formats.parse_dialog_ex(data)
    expected = dict(EXTENDED_TEMPLATE, **{field: source[field] for field in DIALOG_FIELDS})
    for field, value in expected.items():
        c.equal('dialog ' + field, dialog.get(field), value)
    controls = dialog['controls']
    c.equal('number of controls', len(controls), len(source['controls']))
    for index, (row, control) in enumerate(zip(source['controls'], controls), 1):
        where = 'control %d (%s)' % (index, row['name'])
        c.equal(where + ' id', control['id'], row['id'])
        if isinstance(row['class'], int):
            c.equal(where + ' class atom', control['class'], row['class'])
        else:
            # windres stores a named class in capitals; the window manager
            # compares class names without regard to case.
            c.true(where + ' class name', isinstance(control['class'], str) and
                   control['class'].lower() == row['class'], 'got %r' % (control['class'],))
        c.equal(where + ' text', control['text'] if control['text'] is not None else '',
                row['text'])
        c.equal(where + ' style', control['style'], row['style'])
        c.equal(where + ' extended style', control['exstyle'], 0)
        c.equal(where + ' help id', control['help'], 0)
        c.equal(where + ' rectangle', control['rect'], row['rect'])
        c.equal(where + ' creation data', control['extra'], b'')


def check_icons(c, resources):
    groups = [key for key in resources if key[0] == pe.RT_GROUP_ICON]
    c.equal('icon groups', groups, [(pe.RT_GROUP_ICON, ICON_ID, 0)])
    data = resources.get((pe.RT_GROUP_ICON, ICON_ID, 0))
    if data is None:
        return
    group = formats.parse_group_icon(data)
    c.equal('icon group header', (group['reserved'], group['type'], group['trailing']), (0, 1, 0))
    entries = group['entries']
    c.equal('icon group sizes', [e['width'] for e in entries], list(ICON_SIZES))
    c.equal('icon image ids', sorted(key[1] for key in resources if key[0] == pe.RT_ICON),
            [1, 2, 3, 4])
    for number, (size, entry) in enumerate(zip(ICON_SIZES, entries), 1):
        where = 'icon %d (%d pixels)' % (number, size)
        c.equal(where + ' entry', (entry['width'], entry['height'], entry['colours'],
                                   entry['reserved'], entry['planes'], entry['bits'], entry['id']),
                (size, size, 0, 0, 1, 32, number))
        image = resources.get((pe.RT_ICON, number, 0))
        c.true(where + ' image stored under the neutral language', image is not None)
        if image is None:
            continue
        c.equal(where + ' size in the group', entry['size'], len(image))
        header, pixels, mask = formats.parse_icon_image(image)
        c.equal(where + ' header', (header['size'], header['width'], header['height'],
                                    header['planes'], header['bits'], header['compression']),
                (40, size, 2 * size, 1, 32, 0))
        c.equal(where + ' length with its mask', len(image), header.get('expected_length'))
        if not pixels:
            continue
        flat = [p for row in pixels for p in row]
        c.true(where + ' is transparent at its corners', pixels[0][0][3] == 0 and
               pixels[-1][-1][3] == 0)
        c.true(where + ' is opaque at its centre', pixels[size // 2][size // 2][3] == 255)
        colours = {p[:3] for p in flat if p[3] == 255}
        c.true(where + ' is a picture, not a plain square', len(colours) >= size,
               '%d opaque colours' % len(colours))
        c.true(where + ' mask marks exactly the transparent pixels',
               all(m == (p[3] == 0) for mrow, prow in zip(mask, pixels)
                   for m, p in zip(mrow, prow)))


def check_manifest(c, resources, source_dir):
    manifests = [key for key in resources if key[0] == pe.RT_MANIFEST]
    c.equal('manifests', manifests, [(pe.RT_MANIFEST, 1, 0)])
    data = resources.get((pe.RT_MANIFEST, 1, 0))
    if data is None:
        return
    c.equal('manifest bytes', data, MANIFEST)
    with open(os.path.join(source_dir, 'settings', 'Mistvane.manifest'), 'rb') as f:
        c.equal('manifest file in the sources', f.read(), MANIFEST)
    c.true('manifest starts with a byte-order mark', data.startswith(b'\xef\xbb\xbf'))
    c.true('manifest lines end in CRLF',
           data.endswith(b'\r\n') and data.count(b'\n') == data.count(b'\r\n')
           and data.count(b'\r') == data.count(b'\r\n'))
    try:
        root = ElementTree.fromstring(data)
    except ElementTree.ParseError as error:
        c.true('manifest is well-formed XML', False, str(error))
        return
    ns = '{urn:schemas-microsoft-com:asm.v1}'
    c.equal('manifest root', (root.tag, root.get('manifestVersion')), (ns + 'assembly', '1.0'))
    c.equal('manifest elements', sorted({e.tag[len(ns):] for e in root.iter()}),
            ['assembly', 'assemblyIdentity', 'dependency', 'dependentAssembly', 'description'])
    identity = root.find(ns + 'assemblyIdentity')
    c.equal('program identity', identity.attrib if identity is not None else None,
            {'version': names.BUILD_VERSION, 'processorArchitecture': 'X86', 'name': 'Haze Overdeck',
             'type': 'win32'})
    description = root.find(ns + 'description')
    c.equal('description', description.text if description is not None else None,
            'Windows XP Visual Styles.')
    dependency = root.find(ns + 'dependency/' + ns + 'dependentAssembly/' + ns + 'assemblyIdentity')
    c.equal('dependency', dependency.attrib if dependency is not None else None,
            {'type': 'win32', 'name': 'Microsoft.Windows.Common-Controls', 'version': '6.0.0.0',
             'processorArchitecture': 'X86', 'publicKeyToken': '6595b64144ccf1df',
             'language': '*'})


def check_version(c, resources):
    versions = [key for key in resources if key[0] == pe.RT_VERSION]
    c.equal('version blocks', versions, [(pe.RT_VERSION, 1, 0)])
    data = resources.get((pe.RT_VERSION, 1, 0))
    if data is None:
        return
    version = formats.parse_version_info(data)
    c.equal('version root key', version['key'], 'VS_VERSION_INFO')
    c.equal('version block length', version['length'], len(data))
    c.equal('fixed part length', version['fixed length'], formats.FIXED_VERSION_LENGTH)
    fixed = version['fixed']
    if fixed is not None:
        c.equal('fixed part signature', fixed['signature'], formats.FIXED_VERSION_SIGNATURE)
        for field, expected in FIXED_VERSION.items():
            c.equal('fixed ' + field, fixed[field], expected)
    c.equal('version children', sorted(version['children']), ['StringFileInfo', 'VarFileInfo'])
    tables = version['string tables']
    c.equal('string tables', [name for name, _strings in tables], ['080404B0'])
    if tables:
        strings = {}
        for name, (value_type, text) in tables[0][1].items():
            c.equal('string %s is text' % name, value_type, 1)
            c.true('string %s ends with its terminator' % name, text.endswith('\0'))
            strings[name] = text.rstrip('\0')
        for name, expected in STRINGS.items():
            c.equal('string ' + name, strings.get(name), expected)
        for name in FREE_STRINGS:
            c.true('string %s present and not empty' % name, bool(strings.get(name)))
        c.equal('string names', sorted(strings), sorted(list(STRINGS) + list(FREE_STRINGS)))
    variables = version['variables']
    c.equal('version variables', [name for name, _words in variables], ['Translation'])
    if variables:
        c.equal('translation', variables[0][1], (0x0804, 0x04B0))


def check_identifiers(c, source):
    macros, constants = dialog_source.identifiers()
    c.equal('resource.h: the constants match the macros', constants, macros)
    expected = {row['name']: row['id'] for row in source['controls']}
    expected.update({'IDD_MAIN': DIALOG_ID, 'IDI_MAIN': ICON_ID})
    c.equal('resource.h: the resources and exactly the controls of the template', macros,
            expected)
    c.equal('distinct control ids', len(set(expected.values())), len(expected))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    path, source_dir = argv[1], argv[2]
    resources = pe.read_image(path).resources()
    source = dialog_source.dialog()
    c = Checker()
    c.equal('resource types', sorted({key[0] for key in resources}),
            [pe.RT_ICON, pe.RT_DIALOG, pe.RT_GROUP_ICON, pe.RT_VERSION, pe.RT_MANIFEST])
    c.equal('resource languages', sorted({key[2] for key in resources}), [0])
    check_dialog(c, resources, source)
    check_icons(c, resources)
    check_manifest(c, resources, source_dir)
    check_version(c, resources)
    check_identifiers(c, source)
    for failure in c.failures:
        print('FAILED: ' + failure)
    print('%s: %d checks, %d failed' % (os.path.basename(path), c.checks, len(c.failures)))
    return 1 if c.failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
