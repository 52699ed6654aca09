#!/usr/bin/env bash
# Sets up, builds and starts the program in a writable copy of the demo folder
# ($PRAVOLIN_DEMO_DIR, default ~/pravolin-demo). Results, users, status files
# and settings already there are kept.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
# Only what running needs: the program and the demo folder's material (the
# tests and benchmarks are built by scripts/test.sh).
"$top/scripts/build.sh" pravolin demo
build="${PRAVOLIN_BUILD_DIR:-$top/build}"
demo="${PRAVOLIN_DEMO_DIR:-$HOME/pravolin-demo}"
mkdir -p "$demo"
# The shipped files and the material made by the build (tokens, pictures,
# status files). The configuration, tokens and pictures are refreshed on every
# start; status files, task-bar and layout settings files and the machine
# settings are copied only when missing,
# since the program and the user may change them there.
for src in "$top/resources/demo" "$build/demo"; do
  [ -d "$src" ] || continue
  for item in "$src"/*; do
    [ -e "$item" ] || continue
    name="$(basename "$item")"
    case "$name" in
      *.PVS | *.tbm | *.TBM | *.dat | *.Dat | Pravolin.ini) [ -e "$demo/$name" ] || cp -r "$item" "$demo/" ;;
      *) cp -r "$item" "$demo/" ;;
    esac
  done
done
cd "$demo"
status=()
if [ -f "$demo/demo.PVS" ]; then status=("$demo/demo.PVS"); fi
exec "$build/pravolin" "${status[@]}" "$@"
