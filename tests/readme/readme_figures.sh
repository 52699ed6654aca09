#!/usr/bin/env bash
# The README's build figures are the build's own: the number of build steps of
# the whole build and of what the run command builds (the program and the demo).
#   readme_figures.sh README BUILD_DIR NINJA
set -euo pipefail
readme=$1 build=$2 ninja=$3
text=$(tr '\n' ' ' <"$readme" | tr -s ' ')
part=$(grep -oE 'builds [0-9]+ of the [0-9]+ build steps' <<<"$text" | head -n 1) || true
if [ -z "$part" ]; then
  echo "The README does not say 'builds N of the M build steps'." >&2
  exit 1
fi
said_run=$(awk '{print $2}' <<<"$part")
said_all=$(awk '{print $5}' <<<"$part")
all=$("$ninja" -C "$build" -t commands | wc -l)
run=$("$ninja" -C "$build" -t commands pravolin demo | wc -l)
status=0
if [ "$said_all" != "$all" ]; then
  echo "The README says the build has $said_all steps; it has $all." >&2
  status=1
fi
if [ "$said_run" != "$run" ]; then
  echo "The README says the run command builds $said_run steps; it builds $run." >&2
  status=1
fi
# Every other mention of the whole build's count says the same number.
for n in $(grep -oE 'all [0-9]+ first' <<<"$text" | awk '{print $2}'); do
  if [ "$n" != "$all" ]; then
    echo "The README says 'all $n first'; the build has $all steps." >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "README: $run of $all build steps, as the build has them."
exit $status
