#!/usr/bin/env bash
# The README's pictures: builds both programs and writes the pictures into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
exec python3 scripts/pictures.py "$@"
