#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. Exits non-zero when any test fails.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh"  # everything: the tests need the program and the demo folder too
build="${PRAVOLIN_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
# PRAVOLIN_BUILD_JOBS sets how many tests run at once too (build.sh has checked it).
ctest --output-on-failure -j "${PRAVOLIN_BUILD_JOBS:-$(nproc)}" --timeout 600
