#!/usr/bin/env bash
# The release: builds both programs with the Windows preset, runs the Windows
# build's tests on them, and puts the zip that the build packed from those very
# files into dist/, with the zip's own checksum beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
# The zip carries the commit's time and stands for that commit: a change that is
# not committed would ship under its name.
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "release: commit or set aside the changes first:" >&2
  git status --short --untracked-files=no >&2
  exit 1
fi
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
jobs=$(nproc)
ctest --preset windows -j "$(( jobs < 4 ? jobs : 4 ))"
rm -rf dist
cp -r build/win/release dist
echo "release:"
ls -l dist
