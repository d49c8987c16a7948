#!/usr/bin/env python3
"""Checks the release zip that the build packed: its entries, that its two
programs are byte for byte the program files that this build's tests run,
its checksum lists, and a user guide that Windows 2000's Notepad reads and
whose Chinese and English parts each quote the dialog's texts and the
message boxes as the program shows them in that language.

Usage: check_release_zip.py RELEASE_DIR MISTVANE.EXE DERIZA.EXE
"""

import hashlib
import os
import re
import sys
import unicodedata
import zipfile

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path[:0] = [os.path.join(SOURCE_DIR, 'scripts'), os.path.join(SOURCE_DIR, 'tests', 'support')]
from build_version import read_build_version  # noqa: E402
import dialog_source  # noqa: E402

ENTRIES = ['Deriza.exe', 'Mistvane.exe', 'ReadMe.txt', 'SHA256SUMS.txt',
           'en/HazeOverdeck.adm', 'zh-CN/HazeOverdeck.adm']
FILE_MODE = 0o100644 << 16
# The registry places that the guide tells the user to delete.
REGISTRY_PATHS = [
    r'HKEY_CURRENT_USER\Software\Tembrolite\Rindoak\Haze OverDeck\1.0',
    r'HKEY_LOCAL_MACHINE\Software\Tembrolite\Rindoak\Haze OverDeck\1.0',
    r'HKEY_LOCAL_MACHINE\Software\Tembrolite',
    r'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run',
    r'HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run',
]
# The commands that delete the keys left empty, in both parts.
EMPTY_KEY_COMMANDS = [
    r'reg delete "HKCU\Software\Tembrolite" /f',
    r'reg delete "HKLM\Software\Tembrolite" /f',
]
# The English part starts with this heading line.
ENGLISH_HEADING = '\r\nEnglish\r\n'
# Prose lines of both parts wrap at 72 columns; a command is not wrapped. A
# Chinese character takes two, and so do the quotation marks “”, which a
# Chinese font draws as wide as a character.
GUIDE_WIDTH = 72
ERROR_BOX = os.path.join(SOURCE_DIR, 'settings', 'error_box.h')


def message_texts():
    """(Chinese, English) of every message box that Mistvane shows, as
    error_box.h states them."""
    with open(ERROR_BOX, encoding='utf-8') as f:
        header = f.read()
    return re.findall(r'ErrorMessage k\w+ = \{\s*L"([^"]*)",\s*L"([^"]*)"\}', header)


def quoted_texts(template, version):
    """The texts of the check boxes and buttons, the slider labels, the
    notice, the version and the title of a template, each without its
    access key, as a reader finds them."""
    dialog = dialog_source.dialog(template)
    quoted = {dialog_source.without_access_key(control['text'])
              for control in dialog['controls']
              if control['class'] == dialog_source.BUTTON or
              control['name'] in ('IDC_TASKBAR_LABEL', 'IDC_STARTMENU_UNSUPPORTED')}
    # The group box's caption, a single word, is not a control a reader looks for.
    quoted -= {dialog_source.without_access_key(dialog['controls'][0]['text'])}
    return quoted | {version, dialog['title']}


def columns(line):
    return sum(2 if unicodedata.east_asian_width(c) in 'WFA' else 1 for c in line)


def checksum_failures(listing, files, where):
    found = []
    if not re.fullmatch(rb'([0-9a-f]{64}  [^\r\n]+\r\n)+', listing):
        return ['%s: not lines of "checksum  name" ended by CRLF: %r' % (where, listing[:200])]
    lines = listing.decode('ascii').splitlines()
    names = [line[66:] for line in lines]
    if names != sorted(files):
        found.append('%s: names %s, expected %s' % (where, names, sorted(files)))
    for line in lines:
        name = line[66:]
        if name in files and line[:64] != hashlib.sha256(files[name]).hexdigest():
            found.append('%s: wrong checksum of %s' % (where, name))
    return found


def guide_failures(data, version):
    found = []
    if not data.startswith(b'\xff\xfe'):
        return ['ReadMe.txt: no UTF-16 little-endian byte-order mark']
    try:
        text = data[2:].decode('utf-16-le', errors='strict')
    except UnicodeDecodeError as error:
        return ['ReadMe.txt: not UTF-16: %s' % error]
    if text.count('\n') != text.count('\r\n') or text.count('\r') != text.count('\r\n'):
        found.append('ReadMe.txt: a line end other than CRLF')
    if not text.endswith('\r\n'):
        found.append('ReadMe.txt: the last line has no line end')
    if text.count(ENGLISH_HEADING) != 1:
        return found + ['ReadMe.txt: no single line "English" that starts the English part']
    chinese, english = text.split(ENGLISH_HEADING)
    messages = message_texts()
    if len(messages) != 2:
        found.append('%s: %d messages read, expected 2' % (ERROR_BOX, len(messages)))
    # A quotation may wrap where the guide's lines do: Chinese lines join with
    # nothing between them, English ones with a blank.
    parts = (('Chinese', re.sub(r'\r\n\s*', '', chinese), dialog_source.CHINESE,
              [zh for zh, _en in messages]),
             ('English', re.sub(r'\s+', ' ', english), dialog_source.ENGLISH,
              [en for _zh, en in messages]))
    for language, flowing, template, boxes in parts:
        for expected in (sorted(quoted_texts(template, version)) + boxes + REGISTRY_PATHS +
                         EMPTY_KEY_COMMANDS):
            if expected not in flowing:
                found.append('the %s part of ReadMe.txt does not quote %r' % (language, expected))
    for language, part in (('Chinese', chinese), ('English', english)):
        for number, line in enumerate(part.split('\r\n'), 1):
            if columns(line) > GUIDE_WIDTH and not line.lstrip().startswith('reg '):
                found.append('the %s part of ReadMe.txt: line %d has %d columns: %r'
                             % (language, number, columns(line), line))
    return found


def failures(release_dir, mistvane, deriza):
    version = read_build_version(SOURCE_DIR)[1]
    zip_name = 'HazeOverdeck-%s.zip' % version
    zip_path = os.path.join(release_dir, zip_name)
    if sorted(os.listdir(release_dir)) != [zip_name, zip_name + '.sha256']:
        return ['%s holds %s, expected %s and its .sha256' % (release_dir,
                                                               sorted(os.listdir(release_dir)),
                                                               zip_name)]
    found = []
    with zipfile.ZipFile(zip_path) as archive:
        entries = archive.infolist()
        files = {entry.filename: archive.read(entry) for entry in entries}
    names = [entry.filename for entry in entries]
    if names != ENTRIES:
        found.append('entries %s, expected %s in this order' % (names, ENTRIES))
    if len({entry.date_time for entry in entries}) != 1:
        found.append('entries of different times: %s' % [e.date_time for e in entries])
    for entry in entries:
        if (entry.create_system, entry.external_attr) != (3, FILE_MODE):
            found.append('%s: permissions %o from system %d' % (entry.filename,
                                                                 entry.external_attr >> 16,
                                                                 entry.create_system))
    for name, path in (('Mistvane.exe', mistvane), ('Deriza.exe', deriza)):
        with open(path, 'rb') as f:
            if files.get(name) != f.read():
                found.append('%s in the zip differs from the tested %s' % (name, path))
    found += checksum_failures(files.get('SHA256SUMS.txt', b''),
                               {n: d for n, d in files.items() if n != 'SHA256SUMS.txt'},
                               'SHA256SUMS.txt')
    with open(zip_path, 'rb') as f:
        packed = f.read()
    with open(zip_path + '.sha256', 'rb') as f:
        found += checksum_failures(f.read(), {zip_name: packed}, zip_name + '.sha256')
    found += guide_failures(files.get('ReadMe.txt', b''), version)
    return found


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    found = failures(*argv[1:])
    for failure in found:
        print('FAILED: ' + failure)
    print('release zip: %d failed' % len(found))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
