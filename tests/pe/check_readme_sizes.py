"""The sizes that README.md states for the programs are those of this build.
The build is reproducible, so a size in README is a fact of the commit.

    python3 check_readme_sizes.py README.md PROGRAM.exe...

README states a program's size in its table of sizes, in a row that starts
with the file name in backquotes and its size in bytes:
| `Deriza.exe` | 26,112 | ...
"""

import os
import re
import sys

ROW = re.compile(r'^\| `([^`]+\.exe)` \| ([0-9,]+) \|', re.M)


def stated_sizes(readme):
    with open(readme, encoding='utf-8') as f:
        rows = ROW.findall(f.read())
    sizes = {}
    for name, size in rows:
        if name in sizes:
            raise SystemExit('README states the size of %s twice' % name)
        sizes[name] = int(size.replace(',', ''))
    return sizes


def main():
    readme, programs = sys.argv[1], sys.argv[2:]
    stated = stated_sizes(readme)
    built = {os.path.basename(path): os.path.getsize(path) for path in programs}
    wrong = 0
    for name in sorted(set(stated) | set(built)):
        if name not in built:
            print('README states %s, which this build does not make' % name)
        elif name not in stated:
            print('README states no size for %s (%d bytes)' % (name, built[name]))
        elif stated[name] != built[name]:
            print('%s: README states %d bytes, the build makes %d' % (name, stated[name],
                                                                       built[name]))
        else:
            print('%s: %d bytes, as README states' % (name, built[name]))
            continue
        wrong += 1
    return 1 if wrong else 0


if __name__ == '__main__':
    sys.exit(main())
