#!/usr/bin/env bash
# Runs every test: the host suite plain, under AddressSanitizer and
# UndefinedBehaviorSanitizer, and under ThreadSanitizer; then the Windows
# build, its checks and the end-to-end tests under Wine; last, the release
# built twice from the current commit, compared byte for byte.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh || exit 1

failed=()
passed=0
step() {
  local name=$1
  shift
  echo "==== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed+=("$name")
  fi
}

build() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

jobs=$(nproc)
for preset in host host-asan host-tsan; do
  if build "$preset"; then
    step "$preset tests" ctest --preset "$preset" -j "$jobs"
  else
    failed+=("$preset build")
  fi
done

# Each Wine test has a prefix and an X server of its own, so they can run side by side.
wine_jobs=$(( jobs < 4 ? jobs : 4 ))
if build windows; then
  step "windows tests" ctest --preset windows -j "$wine_jobs"
else
  failed+=("windows build")
fi

# Two builds of the committed sources in fresh clones give the same release.
step "reproducible release" python3 tests/release/check_reproducible.py

echo "===="
[ "${#failed[@]}" -gt 0 ] && printf 'FAILED: %s\n' "${failed[@]}"
echo "suites: $passed passed, ${#failed[@]} failed"
[ "${#failed[@]}" -eq 0 ]
