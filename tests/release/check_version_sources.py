#!/usr/bin/env python3
"""Holds every place that spells the build version out to the one header the
programs take it from: the manifest file, and the version texts and numbers
that the resource checks of both programs expect.

Usage: check_version_sources.py SOURCE_DIR
"""

import importlib.util
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
from build_version import read_build_version  # noqa: E402
import checker_main  # noqa: E402

ASSEMBLY = '{urn:schemas-microsoft-com:asm.v1}'


def load(source_dir, *parts):
    path = os.path.join(source_dir, 'tests', *parts)
    location = importlib.util.spec_from_file_location('_'.join(parts[:-1]) + '_check', path)
    module = importlib.util.module_from_spec(location)
    location.loader.exec_module(module)
    return module


def manifest_version(data):
    identity = ElementTree.fromstring(data).find(ASSEMBLY + 'assemblyIdentity')
    return identity.get('version') if identity is not None else None


def failures(source_dir):
    numbers, text = read_build_version(source_dir)
    # The fixed part stores each version as two 32-bit words of two 16-bit halves.
    fixed = ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3])
    settings = load(source_dir, 'settings', 'shell', 'check_resources.py')
    applier = load(source_dir, 'applier', 'check_resources.py')
    with open(os.path.join(source_dir, 'settings', 'Mistvane.manifest'), 'rb') as f:
        manifest = f.read()
    places = [
        ('the numbers read as the text', tuple(int(part) for part in text.split('.')), numbers),
        ('Mistvane.manifest', manifest_version(manifest), text),
        ('Mistvane check: manifest', manifest_version(settings.MANIFEST), text),
        ('Mistvane check: FileVersion', settings.STRINGS['FileVersion'], text),
        ('Mistvane check: file version', settings.FIXED_VERSION['file version'], fixed),
        ('Mistvane check: product version', settings.FIXED_VERSION['product version'], fixed),
        ('Deriza check: FileVersion', applier.STRINGS['FileVersion'], text),
        ('Deriza check: file version', applier.FIXED_VERSION['file version'], fixed),
        ('Deriza check: product version', applier.FIXED_VERSION['product version'], fixed),
    ]
    return ['%s: expected %r, got %r' % (where, expected, got)
            for where, got, expected in places if got != expected]


if __name__ == '__main__':
    sys.exit(checker_main.run(__doc__, sys.argv, failures, lambda path, count:
                              'build version %s: %d places disagree'
                              % (read_build_version(path)[1], count)))
