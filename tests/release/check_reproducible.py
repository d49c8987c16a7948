#!/usr/bin/env python3
"""Builds the release of the current commit twice, in two fresh clones in
folders of different names, the second build starting at least two seconds
after the first has ended, and checks that Mistvane.exe, Deriza.exe and the zip come out the same
byte for byte. Neither build is given SOURCE_DATE_EPOCH, so the zip takes the
commit's time and nothing may take the build clock's. It also checks directly
that the program files carry no time stamp and neither build's folder.

Only what the release needs is built: the two programs and the zip.

Usage: check_reproducible.py
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time

REPOSITORY = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path[:0] = [os.path.join(REPOSITORY, 'scripts'), os.path.join(REPOSITORY, 'tests', 'support')]
from build_version import read_build_version  # noqa: E402
import pe_image as pe  # noqa: E402

# DOS times in a zip have a resolution of two seconds, PE time stamps of one.
CLOCK_STEP = 2.0


def run(args, cwd, env=None):
    subprocess.run(args, cwd=cwd, env=env, check=True, stdout=subprocess.DEVNULL)


def build(commit, folder):
    run(['git', 'clone', '--quiet', '--no-checkout', REPOSITORY, folder], cwd=REPOSITORY)
    run(['git', 'checkout', '--quiet', '--detach', commit], cwd=folder)
    env = {name: value for name, value in os.environ.items() if name != 'SOURCE_DATE_EPOCH'}
    run(['cmake', '--preset', 'windows'], cwd=folder, env=env)
    run(['cmake', '--build', '--preset', 'windows', '--target', 'release_zip'], cwd=folder, env=env)
    version = read_build_version(folder)[1]
    outputs = {
        'Mistvane.exe': os.path.join('build', 'win', 'settings', 'Mistvane.exe'),
        'Deriza.exe': os.path.join('build', 'win', 'applier', 'Deriza.exe'),
        'HazeOverdeck-%s.zip' % version: os.path.join('build', 'win', 'release',
                                                      'HazeOverdeck-%s.zip' % version),
    }
    files = {}
    for name, path in outputs.items():
        with open(os.path.join(folder, path), 'rb') as f:
            files[name] = f.read()
    return files


def time_stamps(data):
    """The time stamps of the COFF header and of the resource directory."""
    image = pe.Image(data)
    return {'COFF header': image.time_stamp, 'resource directory': image.resource_time_stamp()}


def failures(first, second, folders):
    found = []
    for name in sorted(first):
        if first[name] != second[name]:
            found.append('%s differs between the two builds' % name)
        for folder in folders:
            for form in (folder.encode('utf-8'), folder.encode('utf-16-le')):
                if form in first[name] or form in second[name]:
                    found.append('%s holds the build folder %s' % (name, folder))
        if name.endswith('.exe'):
            for where, stamp in time_stamps(first[name]).items():
                if stamp != 0:
                    found.append('%s: the %s carries the time stamp 0x%08X' % (name, where, stamp))
    return found


def main():
    commit = subprocess.run(['git', 'rev-parse', 'HEAD'], cwd=REPOSITORY, check=True,
                            capture_output=True, text=True).stdout.strip()
    root = tempfile.mkdtemp(prefix='haze-reproducible-')
    try:
        folders = [os.path.join(root, 'first'), os.path.join(root, 'second', 'clone')]
        first = build(commit, folders[0])
        first_done = time.time()
        while time.time() < first_done + CLOCK_STEP:
            time.sleep(0.1)
        second_started = time.time()
        second = build(commit, folders[1])
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print('commit %s, the second build started %.1f s after the first had ended'
          % (commit, second_started - first_done))
    for name in sorted(first):
        print('  %s  %s (%d bytes)' % (hashlib.sha256(first[name]).hexdigest(), name,
                                       len(first[name])))
    found = failures(first, second, folders)
    for failure in found:
        print('FAILED: ' + failure)
    print('reproducible build: %d failed' % len(found))
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
