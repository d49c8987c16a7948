#!/usr/bin/env python3
"""Checks the resources of Mistvane.exe field by field: the dialog templates
IDD_MAIN and IDD_MAIN_ENGLISH against their statements in settings_dialog.rc,
the English one also against the Chinese one, the icon group, the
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
ENGLISH_DIALOG_ID = 103
ICON_ID = 128

# The texts of the English template, by the Chinese text that each stands for.
# The title, the version line and the percent labels are the same in both.
ENGLISH_TEXTS = {
    '设置': 'Settings',
    '透明任务栏(&T)': '&Taskbar',
    '透明开始菜单(&M)': 'Start &menu',
    '不透明度(&O)': '&Opacity',
    '不透明度(&P)': 'O&pacity',
    '实时透明(&R)': '&Real time',
    '开机自动透明所选项目(&L)': 'Apply at &log-on',
    '资源管理器重启后恢复透明(&E)': 'Reapply after &Explorer restarts',
    '立即执行(&A)': '&Apply now',
    '推荐值(&C)': 'Re&commended',
    '全部还原(&S)': 'Re&store all',
    'Windows 2000 不支持开始菜单透明': 'Not available on Windows 2000',
    '部分设置由系统管理员管理': 'Some settings are managed by your system administrator',
}
# The labels beside the sliders name the number that the percent text shows,
# the opacity, in both languages.
SLIDER_LABELS = {'IDC_TASKBAR_LABEL', 'IDC_STARTMENU_LABEL'}
LABEL_TEXTS = {dialog_source.CHINESE: '不透明度', dialog_source.ENGLISH: 'Opacity'}
# The controls that the keyboard reaches by a letter, which a label hands on
# to the slider after it.
ACCESS_KEY_CONTROLS = ('IDC_TASKBAR_ENABLE', 'IDC_TASKBAR_LABEL', 'IDC_STARTMENU_ENABLE',
                       'IDC_STARTMENU_LABEL', 'IDC_REALTIME_ENABLE', 'IDC_AUTOSTART_ENABLE',
                       'IDC_KEEP_ENABLE', 'IDC_APPLY_NOW', 'IDC_RECOMMENDED', 'IDC_RESTORE_ALL')
# The only controls whose place the English template may change: the three
# push buttons, each widened by the same amount, inside the group box.
WIDENED = ('IDC_APPLY_NOW', 'IDC_RECOMMENDED', 'IDC_RESTORE_ALL')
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


def check_dialog(c, resources, dialog_id, source):
    data = resources.get((pe.RT_DIALOG, dialog_id, 0))
    c.true('dialog %d stored under the neutral language' % dialog_id, data is not None)
    if data is None:
        return
    dialog = formats.parse_dialog_ex(data)
    expected = dict(EXTENDED_TEMPLATE, **{field: source[field] for field in DIALOG_FIELDS})
    for field, value in expected.items():
        c.equal('dialog %d %s' % (dialog_id, field), dialog.get(field), value)
    controls = dialog['controls']
    c.equal('dialog %d number of controls' % dialog_id, len(controls), len(source['controls']))
    for index, (row, control) in enumerate(zip(source['controls'], controls), 1):
        where = 'dialog %d control %d (%s)' % (dialog_id, index, row['name'])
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


def check_english_twin(c, chinese, english):
    """The English template is the Chinese one with the English texts, and
    with the three push buttons widened evenly inside the group box."""
    for field in DIALOG_FIELDS + ('style',):
        c.equal('English dialog ' + field, english[field], chinese[field])
    c.equal('English dialog controls', [(r['id'], r['class'], r['style'])
                                        for r in english['controls']],
            [(r['id'], r['class'], r['style']) for r in chinese['controls']])
    for zh, en in zip(chinese['controls'], english['controls']):
        c.equal('English text of %s' % zh['name'], en['text'],
                ENGLISH_TEXTS.get(zh['text'], zh['text']))
        if zh['name'] not in WIDENED:
            c.equal('English rectangle of %s' % zh['name'], en['rect'], zh['rect'])
    rows = {r['name']: r for r in english['controls']}
    old = {r['name']: r for r in chinese['controls']}
    buttons = [rows[name]['rect'] for name in WIDENED]
    for name, (_x, y, width, height) in zip(WIDENED, buttons):
        c.equal('English %s row and height' % name, (y, height),
                (old[name]['rect'][1], old[name]['rect'][3]))
        c.equal('English %s width as the first button' % name, width, buttons[0][2])
    c.true('English buttons wider than the Chinese ones',
           buttons[0][2] > old[WIDENED[0]]['rect'][2])
    c.equal('English buttons evenly spaced', buttons[1][0] - buttons[0][0],
            buttons[2][0] - buttons[1][0])
    gx, _gy, gw, _gh = rows['IDC_SETTINGS_GROUP']['rect']
    c.true('English buttons inside the group box',
           gx < buttons[0][0] and buttons[2][0] + buttons[2][2] < gx + gw)


def check_slider_labels(c, template, dialog):
    for row in dialog['controls']:
        if row['name'] in SLIDER_LABELS:
            c.equal('%s text of %s' % (template, row['name']),
                    dialog_source.without_access_key(row['text']), LABEL_TEXTS[template])


def check_access_keys(c, chinese, english):
    """A letter for each control that takes one, the same in both templates
    and once in each; the Chinese texts carry it as "(&X)" at their end, and
    no other control has one. A label's key serves the slider after it."""
    for template, dialog in ((dialog_source.CHINESE, chinese), (dialog_source.ENGLISH, english)):
        keys = {row['name']: dialog_source.access_key(row['text']) for row in dialog['controls']}
        c.equal('%s controls with an access key' % template,
                sorted(name for name, key in keys.items() if key is not None),
                sorted(ACCESS_KEY_CONTROLS))
        letters = [keys[name] for name in ACCESS_KEY_CONTROLS]
        c.equal('%s access keys once each' % template, len(set(letters)), len(letters))
        c.true('%s access keys are letters' % template,
               all(k is not None and k.isalpha() and k.isascii() for k in letters), repr(letters))
        controls = dialog['controls']
        for index, row in enumerate(controls[:-1]):
            if row['name'] in SLIDER_LABELS:
                c.equal('%s control after %s' % (template, row['name']),
                        controls[index + 1]['class'], 'msctls_trackbar32')
    zh = {row['name']: row['text'] for row in chinese['controls']}
    en = {row['name']: row['text'] for row in english['controls']}
    for name in ACCESS_KEY_CONTROLS:
        key = dialog_source.access_key(en[name])
        c.equal('access key of %s in both languages' % name,
                dialog_source.access_key(zh[name]), key)
        c.true('Chinese access key of %s in brackets at the end' % name,
               key is not None and zh[name].endswith('(&%s)' % key), repr(zh[name]))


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
    macros = dialog_source.identifiers()
    expected = {row['name']: row['id'] for row in source['controls']}
    expected.update({'IDD_MAIN': DIALOG_ID, 'IDD_MAIN_ENGLISH': ENGLISH_DIALOG_ID,
                     'IDI_MAIN': ICON_ID})
    c.equal('resource.h: the resources and exactly the controls of the template', macros,
            expected)
    c.equal('distinct control ids', len(set(expected.values())), len(expected))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    path, source_dir = argv[1], argv[2]
    resources = pe.read_image(path).resources()
    source = dialog_source.dialog(dialog_source.CHINESE)
    english = dialog_source.dialog(dialog_source.ENGLISH)
    c = Checker()
    c.equal('resource types', sorted({key[0] for key in resources}),
            [pe.RT_ICON, pe.RT_DIALOG, pe.RT_GROUP_ICON, pe.RT_VERSION, pe.RT_MANIFEST])
    c.equal('resource languages', sorted({key[2] for key in resources}), [0])
    check_dialog(c, resources, DIALOG_ID, source)
    check_dialog(c, resources, ENGLISH_DIALOG_ID, english)
    check_english_twin(c, source, english)
    check_slider_labels(c, dialog_source.CHINESE, source)
    check_slider_labels(c, dialog_source.ENGLISH, english)
    check_access_keys(c, source, english)
    c.equal('dialog templates', sorted(key[1] for key in resources if key[0] == pe.RT_DIALOG),
            [DIALOG_ID, ENGLISH_DIALOG_ID])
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
