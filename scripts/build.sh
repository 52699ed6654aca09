#!/usr/bin/env bash
# Configures and builds into build/ (or $PRAVOLIN_BUILD_DIR).
#
#   scripts/build.sh             everything: the program, the demo folder, the
#                                tests, the fuzz replays and the benchmarks
#   scripts/build.sh TARGET...   only these targets (and what they need)
#
# $PRAVOLIN_BUILD_JOBS sets how many compilers run at once (default: one per
# core). CMake's and Ninja's own progress is shown as they go.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${PRAVOLIN_BUILD_DIR:-$top/build}"
jobs="${PRAVOLIN_BUILD_JOBS:-$(nproc)}"
case "$jobs" in
  '' | *[!0-9]* | 0) echo "PRAVOLIN_BUILD_JOBS must be a positive number, not '$jobs'." >&2; exit 2 ;;
esac
what="everything"
[ $# -gt 0 ] && what="the targets $*"
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PRAVOLIN_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
else
  echo "== Configuring the build in $build"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${PRAVOLIN_BUILD_TYPE:-RelWithDebInfo}"
fi
echo "== Building $what with $jobs jobs (PRAVOLIN_BUILD_JOBS)"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
