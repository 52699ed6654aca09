#!/usr/bin/env bash
# Speaks the demo's consonant tokens with espeak-ng and turns them into
# 16-bit mono PCM at 22050 Hz with the plain 44-byte wave header (sox).
#
#   make_tokens.sh <output folder> [espeak-ng program] [sox program]
#
# Six consonants between two /a/ vowels, each said by two voices: a lower
# male voice at a slower rate (token 1) and a female variant (token 2).
# Silence around each token is trimmed, the level normalised to -3 dBFS and
# 50 ms of silence added at both ends. Output is written to temporary names
# and renamed, so an interrupted run leaves no half-written token.
set -euo pipefail
out="${1:?output folder}"
espeak="${2:-espeak-ng}"
sox="${3:-sox}"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

voices=("en" "en+f3")
rates=(130 150)
pitches=(40 60)
for c in b d g p t k; do
  for n in 1 2; do
    i=$((n - 1))
    raw="$work/a${c}a_${n}_raw.wav"
    # Phoneme input, so every token is the same /A:CA:/ with the stress on
    # the second vowel whatever the voice's spelling rules make of "a?a".
    "$espeak" -v "${voices[$i]}" -s "${rates[$i]}" -p "${pitches[$i]}" -w "$raw" "[[A:${c}'A:]]"
    tmp="$out/.a${c}a_${n}.wav.tmp"
    "$sox" -D -V1 "$raw" -t wav -r 22050 -c 1 -b 16 -e signed-integer "$tmp" \
      silence 1 0.01 1% reverse silence 1 0.01 1% reverse norm -3 pad 0.05 0.05
    mv -f "$tmp" "$out/a${c}a_${n}.wav"
  done
done
