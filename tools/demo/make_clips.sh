#!/bin/sh
# Makes the demo folder's media clips with GStreamer's test sources:
#   test_clip.avi  one second of a moving ball (160 x 120, 25 frames per
#                  second, Motion JPEG) with a 440 Hz tone (22050 Hz, 16-bit
#                  mono) - the clip of the clip test (Ctrl+T) and of the
#                  tests of the clip window;
#   tone.mp3       one second of a 660 Hz tone, sound only.
# Each is written under a temporary name and renamed when it is whole.
# Usage: make_clips.sh OUTPUT_FOLDER GST_LAUNCH
set -eu
out=${1:?output folder}
gst=${2:?gst-launch-1.0}
mkdir -p "$out"
"$gst" -q -e \
  videotestsrc num-buffers=25 pattern=ball ! video/x-raw,width=160,height=120,framerate=25/1 ! jpegenc ! avimux name=m \
  ! filesink location="$out/test_clip.avi.part" \
  audiotestsrc num-buffers=22 samplesperbuffer=1024 freq=440 volume=0.3 \
  ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! m.
mv "$out/test_clip.avi.part" "$out/test_clip.avi"
"$gst" -q -e \
  audiotestsrc num-buffers=22 samplesperbuffer=1024 freq=660 volume=0.3 \
  ! audio/x-raw,format=S16LE,rate=22050,channels=1 ! lamemp3enc ! id3v2mux ! filesink location="$out/tone.mp3.part"
mv "$out/tone.mp3.part" "$out/tone.mp3"
