#!/usr/bin/env bash
# Developer tool, not part of the test command: builds the fuzz targets of
# tests/fuzz with clang, libFuzzer and the address and undefined-behaviour
# sanitizers (into build-fuzz/, or $PRAVOLIN_FUZZ_BUILD_DIR), and runs them.
#
#   scripts/fuzz.sh                   build, then run every target for 60 s
#   scripts/fuzz.sh TARGET [SECONDS]  build, then run one target (default 300 s)
#   scripts/fuzz.sh --list            the targets
#
# Each target starts from its corpus, tests/fuzz/corpus/TARGET/, and keeps
# what it learns in build-fuzz/corpus/TARGET/. A finding is written as
# build-fuzz/findings/TARGET/crash-* (or leak-, timeout-, oom-): once it is
# fixed, copy it into tests/fuzz/corpus/TARGET/ so that the replay in ctest
# keeps it found. Extra libFuzzer options can be given in FUZZ_OPTIONS.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${PRAVOLIN_FUZZ_BUILD_DIR:-$top/build-fuzz}"
targets=()
for f in "$top"/tests/fuzz/fuzz_*.cpp; do
  n="$(basename "$f" .cpp)"
  targets+=("${n#fuzz_}")
done

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi

# clang and its sanitizer and libFuzzer runtimes.
need=()
command -v clang++ >/dev/null 2>&1 || need+=(clang)
dpkg-query -W -f='${Status}' libclang-rt-14-dev 2>/dev/null | grep -q "install ok installed" || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${need[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi
"$top/scripts/setup.sh"

jobs="${FUZZ_BUILD_JOBS:-4}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPRAVOLIN_FUZZ=ON -DPRAVOLIN_BUILD_BENCH=OFF
fi
if [ $# -ge 1 ]; then
  run=("$1")
  seconds="${2:-300}"
  found=0
  for t in "${targets[@]}"; do [ "$t" = "$1" ] && found=1; done
  if [ $found -eq 0 ]; then
    echo "No fuzz target '$1'; the targets are: ${targets[*]}" >&2
    exit 2
  fi
else
  run=("${targets[@]}")
  seconds=60
fi
# FUZZ_NO_BUILD=1 runs what is built (several targets run at once share one build).
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${run[@]}")
fi

export QT_QPA_PLATFORM=offscreen
# The targets' program folders live in memory where that is possible.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# Qt and the system libraries keep some memory to the end of the process.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
status=0
for t in "${run[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  echo "== fuzzing $t for $seconds s"
  # The program's messages go to stderr; -close_fd_mask=2 would hide the
  # sanitizer reports too, so they stay and are sent to a log.
  if ! "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
      -artifact_prefix="$findings/" -print_final_stats=1 ${FUZZ_OPTIONS:-} \
      "$corpus" "$top/tests/fuzz/corpus/$t" 2> "$build/findings/$t.log"; then
    status=1
    echo "   finding in $t: see $build/findings/$t.log and $findings/" >&2
  fi
  grep -E '^(#[0-9]+.*(DONE|pulse)|stat::)' "$build/findings/$t.log" | tail -6 || true
done
exit $status
