#!/usr/bin/env python3
"""Packs the release: OUT_DIR/HazeOverdeck-VERSION.zip, holding Mistvane.exe,
Deriza.exe, the user guide ReadMe.txt, the administrative templates for Group
Policy en/HazeOverdeck.adm and zh-CN/HazeOverdeck.adm, and the checksum list
SHA256SUMS.txt, and beside it HazeOverdeck-VERSION.zip.sha256, the checksum
of the zip.

The same program files give the same zip, byte for byte: the entries are
sorted and have fixed times and permissions. The time is SOURCE_DATE_EPOCH
when it is set, else the time of the commit that the sources are at.

Usage: make_release.py MISTVANE.EXE DERIZA.EXE OUT_DIR
"""

import hashlib
import os
import shutil
import subprocess
import sys
import time
import zipfile

from build_version import read_build_version

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUIDE_SOURCE = os.path.join(SOURCE_DIR, 'docs', 'user_guide.txt')
GUIDE_NAME = 'ReadMe.txt'
# One file name in a folder per language, so that an editor that loads one
# never shows every policy twice.
TEMPLATE_SOURCES = {
    'en/HazeOverdeck.adm': os.path.join(SOURCE_DIR, 'policy', 'en', 'HazeOverdeck.adm'),
    'zh-CN/HazeOverdeck.adm': os.path.join(SOURCE_DIR, 'policy', 'zh-CN', 'HazeOverdeck.adm'),
}
CHECKSUMS_NAME = 'SHA256SUMS.txt'
# Regular file, rw-r--r--, as a Unix unpacker sets it; Windows looks at none of it.
FILE_MODE = 0o100644 << 16
# The earliest time that a zip entry can carry.
ZIP_EPOCH = (1980, 1, 1, 0, 0, 0)


def release_time():
    epoch = os.environ.get('SOURCE_DATE_EPOCH')
    if epoch is None:
        epoch = subprocess.run(['git', '-C', SOURCE_DIR, 'log', '-1', '--format=%ct'],
                               check=True, capture_output=True, text=True).stdout.strip()
    return max(time.gmtime(int(epoch))[:6], ZIP_EPOCH)


def windows_text(text):
    """UTF-16 with its byte-order mark and CRLF line ends: as Windows 2000's
    Notepad reads a text and the policy editors read a template."""
    return '\ufeff'.encode('utf-16-le') + text.replace('\n', '\r\n').encode('utf-16-le')


def guide(version):
    with open(GUIDE_SOURCE, encoding='utf-8') as f:
        return windows_text(f.read().replace('@VERSION@', version))


def template(path):
    with open(path, encoding='utf-8') as f:
        return windows_text(f.read())


def checksum_list(files):
    """The lines that sha256sum -c reads, ended by CRLF so that Notepad shows them."""
    return ''.join('%s  %s\r\n' % (hashlib.sha256(data).hexdigest(), name)
                   for name, data in sorted(files.items())).encode('ascii')


def write_zip(path, files, date_time):
    with zipfile.ZipFile(path, 'w') as archive:
        for name in sorted(files):
            entry = zipfile.ZipInfo(name, date_time)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3
            entry.external_attr = FILE_MODE
            archive.writestr(entry, files[name], compresslevel=9)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    mistvane, deriza, out_dir = argv[1:]
    version = read_build_version(SOURCE_DIR)[1]
    files = {}
    for name, path in (('Mistvane.exe', mistvane), ('Deriza.exe', deriza)):
        with open(path, 'rb') as f:
            files[name] = f.read()
    files[GUIDE_NAME] = guide(version)
    for name, path in TEMPLATE_SOURCES.items():
        files[name] = template(path)
    files[CHECKSUMS_NAME] = checksum_list(files)

    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    zip_name = 'HazeOverdeck-%s.zip' % version
    zip_path = os.path.join(out_dir, zip_name)
    write_zip(zip_path, files, release_time())
    with open(zip_path, 'rb') as f:
        packed = f.read()
    with open(zip_path + '.sha256', 'wb') as f:
        f.write(checksum_list({zip_name: packed}))
    print('%s: %d bytes, SHA-256 %s' % (zip_path, len(packed), hashlib.sha256(packed).hexdigest()))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
