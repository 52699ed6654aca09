#!/usr/bin/env bash
# Sets up, builds and starts the program in a writable copy of the demo folder
# ($PRAVOLIN_DEMO_DIR, default ~/pravolin-demo). Files already there (results,
# users, status) are kept.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build="${PRAVOLIN_BUILD_DIR:-$top/build}"
demo="${PRAVOLIN_DEMO_DIR:-$HOME/pravolin-demo}"
mkdir -p "$demo"
# The demo material made by the build (tokens, pictures) and the shipped files.
for src in "$top/resources/demo" "$build/demo"; do
  if [ -d "$src" ]; then cp -rn "$src/." "$demo/"; fi
done
cd "$demo"
status=()
if [ -f "$demo/demo.PVS" ]; then status=("$demo/demo.PVS"); fi
exec "$build/pravolin" "${status[@]}" "$@"
