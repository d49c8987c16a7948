#!/usr/bin/env bash
# The main job: builds both programs and runs them under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
exec python3 scripts/main_job.py
