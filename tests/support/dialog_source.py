"""Reads the settings dialog from its sources: the identifiers of
settings/resource.h and the templates IDD_MAIN and IDD_MAIN_ENGLISH of
settings/settings_dialog.rc, with every control's id, class, text, style and rectangle worked out as the
resource compiler does. The tests take the dialog from here, so that the .rc
file is the one place where it is stated.

Only the statements that the template uses are understood; any other stops
the reading with an error naming it."""

import os
import re
import sys

SOURCE_DIR = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                           '..', '..'))
RESOURCE_HEADER = os.path.join(SOURCE_DIR, 'settings', 'resource.h')
DIALOG_SCRIPT = os.path.join(SOURCE_DIR, 'settings', 'settings_dialog.rc')

sys.path.insert(0, os.path.join(SOURCE_DIR, 'scripts'))
from build_version import read_build_version  # noqa: E402

# Texts that the script takes from build_version.h by name.
TEXT_MACROS = {'HAZE_VERSION_TEXT': read_build_version(SOURCE_DIR)[1]}

BUTTON = 0x0080
STATIC = 0x0082
# The window class of a control, by its class in the template.
CLASS_NAMES = {BUTTON: 'Button', STATIC: 'Static', 'msctls_trackbar32': 'msctls_trackbar32'}

# The style constants of <winuser.h> and <commctrl.h> that the template uses.
STYLES = {
    'WS_POPUP': 0x80000000, 'WS_CHILD': 0x40000000, 'WS_VISIBLE': 0x10000000,
    'WS_CAPTION': 0x00C00000, 'WS_SYSMENU': 0x00080000, 'WS_GROUP': 0x00020000,
    'WS_MINIMIZEBOX': 0x00020000, 'WS_TABSTOP': 0x00010000,
    'WS_EX_APPWINDOW': 0x00040000,
    'DS_SETFONT': 0x40, 'DS_MODALFRAME': 0x80, 'DS_CENTER': 0x800,
    'TBS_HORZ': 0x0, 'TBS_BOTH': 0x8, 'TBS_NOTICKS': 0x10,
}

# The resource compiler's control statements: class and the style each
# starts from before the statement's own style is added.
STATEMENTS = {
    'AUTOCHECKBOX': (BUTTON, 0x00010003),  # BS_AUTOCHECKBOX | WS_TABSTOP
    'GROUPBOX': (BUTTON, 0x00000007),      # BS_GROUPBOX
    'LTEXT': (STATIC, 0x00020000),         # SS_LEFT | WS_GROUP
    'PUSHBUTTON': (BUTTON, 0x00010000),    # BS_PUSHBUTTON | WS_TABSTOP
}
# Every control statement adds these.
CONTROL_BASE = STYLES['WS_CHILD'] | STYLES['WS_VISIBLE']


class SourceError(Exception):
    pass


def identifiers(path=RESOURCE_HEADER):
    """The #define values of resource.h as {name: value}."""
    with open(path, encoding='utf-8') as f:
        header = f.read()
    return {n: int(v) for n, v in re.findall(r'#define\s+(ID\w+)\s+(\d+)', header)}


def split_arguments(text):
    """The comma-separated arguments of a statement, quoted texts unquoted."""
    arguments = []
    for quoted, plain in re.findall(r'\s*(?:"((?:[^"]|"")*)"|([^,]*))\s*(?:,|$)', text):
        arguments.append(quoted.replace('""', '"') if quoted else plain.strip())
    while arguments and arguments[-1] == '':
        arguments.pop()
    return arguments


def style_value(expression):
    """(added, removed) of a style expression such as `A | B | NOT C`."""
    added = removed = 0
    for term in expression.split('|'):
        words = term.split()
        negated = words[:1] == ['NOT']
        name = ' '.join(words[1:] if negated else words)
        if name not in STYLES:
            raise SourceError('unknown style %r' % name)
        if negated:
            removed |= STYLES[name]
        else:
            added |= STYLES[name]
    return added, removed


def statements(path):
    """The statements of a resource script, one string each, without
    comments, a statement continued over lines ending in a comma joined."""
    joined = []
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = re.sub(r'\s*//.*$', '', line.rstrip('\n'))
            if not line.strip():
                continue
            if joined and joined[-1].endswith(','):
                joined[-1] += ' ' + line.strip()
            else:
                joined.append(line.strip())
    return joined


# The template of each language, by its name in resource.h.
CHINESE = 'IDD_MAIN'
ENGLISH = 'IDD_MAIN_ENGLISH'


def dialog(name=CHINESE, path=DIALOG_SCRIPT, header=RESOURCE_HEADER):
    """The named template as a dict: its name and id, its attributes, and 'controls',
    a list of dicts with the keys id, name, class (an atom or a class name in
    lower case), text, style and rect (x, y, width, height)."""
    macros = identifiers(header)

    def ident(name):
        if name not in macros:
            raise SourceError('%s is not in resource.h' % name)
        return macros[name]

    found = None
    inside = False
    for statement in statements(path):
        keyword, _, rest = statement.partition(' ')
        rest = rest.strip()
        if found is None:
            match = re.match(r'(\w+)\s+DIALOGEX\s+(.*)$', statement)
            if match and match.group(1) == name:
                found = {'name': match.group(1), 'id': ident(match.group(1)), 'style': 0,
                         'exstyle': 0, 'controls': []}
                found['rect'] = tuple(int(v) for v in split_arguments(match.group(2)))
            continue
        if not inside:
            if keyword == 'STYLE':
                found['style'] |= style_value(rest)[0]
            elif keyword == 'EXSTYLE':
                found['exstyle'] = style_value(rest)[0]
            elif keyword == 'CAPTION':
                found['title'] = split_arguments(rest)[0]
                found['style'] |= STYLES['WS_CAPTION']
            elif keyword == 'FONT':
                points, face, weight, italic, charset = split_arguments(rest)
                found.update(points=int(points), face=face, weight=int(weight),
                             italic=int(italic), charset=int(charset))
                found['style'] |= STYLES['DS_SETFONT']
            elif keyword == 'BEGIN':
                inside = True
            else:
                raise SourceError('unknown dialog statement %r' % statement)
            continue
        if keyword == 'END':
            return found
        arguments = split_arguments(rest)
        if keyword == 'CONTROL':
            text, name, cls, style = arguments[:4]
            rect, extra = arguments[4:8], arguments[8:]
            added, removed = style_value(style)
            style = (CONTROL_BASE | added) & ~removed
            cls = cls.lower()
        elif keyword in STATEMENTS:
            text, name = arguments[:2]
            rect, extra = arguments[2:6], arguments[6:]
            cls, style = STATEMENTS[keyword]
            added, removed = style_value(extra[0]) if extra else (0, 0)
            style = (CONTROL_BASE | style | added) & ~removed
            extra = extra[1:]
        else:
            raise SourceError('unknown control statement %r' % statement)
        if extra:
            raise SourceError('extended style or help id in %r' % statement)
        found['controls'].append({'id': ident(name), 'name': name, 'class': cls,
                                  'text': TEXT_MACROS.get(text, text),
                                  'style': style, 'rect': tuple(int(v) for v in rect)})
    raise SourceError('no complete DIALOGEX %s in %s' % (name, path))


def access_key(text):
    """The letter after the text's single "&", in capitals, as the dialog
    manager matches it; None for a text without one ("&&" draws an "&")."""
    match = re.search(r'&(.)', text.replace('&&', ''))
    return match.group(1).upper() if match else None


def without_access_key(text):
    """The words of a text without its access key: the "(&X)" that ends a
    Chinese text, or the "&" before an English text's letter."""
    return re.sub(r'\(&.\)$', '', text).replace('&', '', 1)
