#!/usr/bin/env python3
"""Checks the administrative templates that the release zip ships: each is
UTF-16LE with a byte-order mark and CRLF line ends; Windows 2000's editor
(language version 3) and XP's (4) both read it, SUPPORTED standing only where
version 3 does not see it; every policy names a value that the programs read,
under the policy key, with the switch texts and the range of its kind and the
programs' default; every !! string is defined and used; the machine's and the
user's class hold the same policies; and the two languages' files hold the
same policies, told apart only by their strings.

Usage: check_policy_templates.py RELEASE_DIR
"""

import os
import sys
import zipfile

SOURCE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
sys.path[:0] = [os.path.join(SOURCE_DIR, 'scripts'), os.path.join(SOURCE_DIR, 'tests', 'support')]
from build_version import read_build_version  # noqa: E402
import adm  # noqa: E402
import checker_main  # noqa: E402
import names  # noqa: E402

TEMPLATES = ['en/HazeOverdeck.adm', 'zh-CN/HazeOverdeck.adm']

# Each policy: its switch and, by value name, the range and default of each
# percent that it sets. The defaults are the dialog's recommended values and
# the applier's pause of one second; the all-windows percent has none.
POLICIES = {
    names.TASKBAR_ENABLE: {names.TASKBAR_PERCENTS: (10, 100, 70)},
    names.STARTMENU_ENABLE: {names.STARTMENU_PERCENTS: (10, 100, 75)},
    names.KEEP_ENABLE: {},
    names.GENERAL_ENABLE: {names.GENERAL_PERCENTS: (10, 100, 90),
                           names.GENERAL_RATE: (0, 100, 100)},
}
SWITCH_TEXTS = (('text', 'True'), ('text', 'False'))


def read_templates(release_dir):
    """{name: (bytes)} of the templates in the zip that the build packed."""
    version = read_build_version(SOURCE_DIR)[1]
    with zipfile.ZipFile(os.path.join(release_dir, 'HazeOverdeck-%s.zip' % version)) as archive:
        return {name: archive.read(name) for name in TEMPLATES if name in archive.namelist()}


def shape(template):
    """The policies of both classes with every string given by its name, so
    that two languages' templates compare equal when only strings differ."""
    return {cls: [(path, policy) for path, policy in adm.policies(template, cls)]
            for cls in ('MACHINE', 'USER')}


def policy_failures(where, policy):
    found = []
    name = policy['valuename']
    if name not in POLICIES:
        return ['%s: policy %r sets %r, which no program reads as a policy'
                % (where, policy['name'], name)]
    if policy['keyname'] != names.POLICY_KEY:
        found.append('%s %s: key %r, expected %r' % (where, name, policy['keyname'],
                                                     names.POLICY_KEY))
    if (policy['on'], policy['off']) != SWITCH_TEXTS:
        found.append('%s %s: VALUEON %s VALUEOFF %s, expected the texts True and False'
                     % (where, name, policy['on'], policy['off']))
    for field in ('name', 'explain', 'supported'):
        if not isinstance(policy[field], adm.Ref):
            found.append('%s %s: its %s is not a !! string' % (where, name, field))
    parts = {part['valuename']: part for part in policy['parts']}
    if sorted(parts) != sorted(POLICIES[name]) or len(parts) != len(policy['parts']):
        found.append('%s %s: parts %s, expected %s' % (where, name, sorted(parts),
                                                       sorted(POLICIES[name])))
    for value, (low, high, default) in POLICIES[name].items():
        part = parts.get(value)
        if part is None:
            continue
        got = (part['type'], part.get('min'), part.get('max'), part.get('default'),
               part.get('txtconvert'), part['keyname'])
        expected = ('NUMERIC', low, high, default, True, names.POLICY_KEY)
        if got != expected:
            found.append('%s %s: (type, MIN, MAX, DEFAULT, TXTCONVERT, key) %s, expected %s'
                         % (where, value, got, expected))
    return found


def template_failures(file_name, data):
    try:
        text = adm.decode(data)
    except (adm.TemplateError, UnicodeDecodeError) as error:
        return ['%s: %s' % (file_name, error)]
    found = []
    if not text.endswith('\r\n'):
        found.append('%s: the last line has no line end' % file_name)
    read = {}
    for version in (adm.WINDOWS_2000, adm.WINDOWS_XP):
        try:
            read[version] = adm.read(text, version)
        except adm.TemplateError as error:
            found.append('%s, language version %d: %s' % (file_name, version, error))
    if found:
        return found
    xp = read[adm.WINDOWS_XP]
    for path, policy in adm.policies(read[adm.WINDOWS_2000], 'MACHINE'):
        if policy['supported'] is not None:
            found.append('%s: version 3 sees SUPPORTED' % file_name)
    machine, user = (adm.policies(xp, cls) for cls in ('MACHINE', 'USER'))
    if machine != user:
        found.append('%s: the machine and user classes differ' % file_name)
    values = sorted(policy['valuename'] for _path, policy in machine)
    if values != sorted(POLICIES):
        found.append('%s: policies for %s, expected one for each of %s'
                     % (file_name, values, sorted(POLICIES)))
    for cls, listed in (('MACHINE', machine), ('USER', user)):
        for _path, policy in listed:
            found += policy_failures('%s %s' % (file_name, cls), policy)
    used = {ref.name for ref in xp.refs}
    for missing in sorted(used - set(xp.strings)):
        found.append('%s: !!%s is not defined' % (file_name, missing))
    for unused in sorted(set(xp.strings) - used):
        found.append('%s: string %s is never used' % (file_name, unused))
    for _path, policy in machine:
        explain = xp.strings.get(getattr(policy['explain'], 'name', None), '')
        for part in policy['parts']:
            if '%d' % part.get('default', -1) not in explain:
                found.append('%s: the explanation of %s does not give the default %s'
                             % (file_name, policy['valuename'], part.get('default')))
    return found


def failures(release_dir):
    templates = read_templates(release_dir)
    if sorted(templates) != TEMPLATES:
        return ['the zip holds templates %s, expected %s' % (sorted(templates), TEMPLATES)]
    found = []
    for name in TEMPLATES:
        found += template_failures(name, templates[name])
    if found:
        return found
    shapes = [shape(adm.read(adm.decode(templates[name]), adm.WINDOWS_XP)) for name in TEMPLATES]
    if shapes[0] != shapes[1]:
        found.append('the two languages\' templates hold different policies')
    return found


if __name__ == '__main__':
    sys.exit(checker_main.run(__doc__, sys.argv, failures,
                              lambda path, count: 'policy templates: %d failed' % count))
