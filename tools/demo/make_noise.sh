#!/bin/sh
# Makes the demo folder's noise recording: speech-shaped babble from
# espeak-ng speech. Several talkers (voices and rates differ) read the same
# text with different offsets; the sum is normalised and written as a
# 16-bit mono 22050 Hz wave file of 12 seconds.
# Usage: make_noise.sh OUTPUT.wav
set -eu
out=${1:?output file}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
text="The quick brown fox jumps over the lazy dog. A large fawn jumped quickly over white zinc boxes.
Please call Stella and ask her to bring these things with her from the store. Six spoons of fresh snow peas,
five thick slabs of blue cheese, and maybe a snack for her brother Bob. We also need a small plastic snake
and a big toy frog for the kids. She can scoop these things into three red bags."
i=0
for voice in en en-us en+f2 en+m3 en+f4 en-gb; do
  i=$((i + 1))
  espeak-ng -v "$voice" -s $((140 + 9 * i)) -w "$tmp/t$i.wav" "$text"
  # each talker starts at a different point and loops to 12 s
  sox "$tmp/t$i.wav" -r 22050 -c 1 -b 16 "$tmp/r$i.wav" trim $((i * 2)) repeat 3
  sox "$tmp/r$i.wav" "$tmp/c$i.wav" trim 0 12
done
sox -m "$tmp"/c1.wav "$tmp"/c2.wav "$tmp"/c3.wav "$tmp"/c4.wav "$tmp"/c5.wav "$tmp"/c6.wav \
    -r 22050 -c 1 -b 16 "$tmp/mix.wav"
sox "$tmp/mix.wav" -b 16 "$out" norm -6
