#!/usr/bin/env python3
"""Writes the broken wave files of this folder and the small valid tokens of
tests/data/audio. Run it again after changing it; the files are kept in the
tree so the tests need no generator."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
AUDIO = os.path.join(HERE, "..", "..", "audio")


def chunk(cid, body, declared=None):
    n = len(body) if declared is None else declared
    pad = b"\0" if len(body) % 2 else b""
    return cid + struct.pack("<I", n) + body + pad


def fmt(channels, rate, bits, tag=1, size=16):
    block = channels * bits // 8
    body = struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)
    return chunk(b"fmt ", body[:size])


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone16(n, amp=12000, period=50):
    # Starts on a non-zero sample so the tests can find the signal's start.
    return [int(amp * math.cos(2 * math.pi * i / period)) for i in range(n)]


def pcm16(values):
    return struct.pack("<%dh" % len(values), *values)


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    t = pcm16(tone16(500))
    # A chunk that claims more bytes than the file holds, before the data.
    write(HERE, "truncated_chunk.wav",
          riff(fmt(1, 22050, 16), b"LIST" + struct.pack("<I", 100000) + b"INFOabcd"))
    # A data chunk whose length runs past the end of the file.
    write(HERE, "data_past_end.wav", riff(fmt(1, 22050, 16), chunk(b"data", t, declared=44100)))
    write(HERE, "zero_channels.wav", riff(fmt(0, 22050, 16), chunk(b"data", t)))
    write(HERE, "zero_rate.wav", riff(fmt(1, 0, 16), chunk(b"data", t)))
    # A rate no card plays: 1000 data bytes would last 500 seconds.
    write(HERE, "one_hertz.wav", riff(fmt(1, 1, 16), chunk(b"data", t)))
    write(HERE, "four_bits.wav", riff(fmt(1, 22050, 4), chunk(b"data", t)))
    write(HERE, "short_format.wav", riff(chunk(b"fmt ", b"\1\0\1\0\x22\x56"), chunk(b"data", t)))
    write(HERE, "no_data.wav", riff(fmt(1, 22050, 16)))
    write(HERE, "not_riff.wav", b"This is not a wave file at all.\n")
    write(HERE, "empty.wav", b"")
    write(HERE, "six_channels.wav", riff(fmt(6, 22050, 16), chunk(b"data", pcm16(tone16(600)))))

    # Valid but unusual tokens the wave output plays.
    eight = bytes([(128 + (i * 37) % 100 + 10) & 0xFF for i in range(400)])
    write(AUDIO, "eight_bit.wav", riff(fmt(1, 22050, 8), chunk(b"data", eight)))
    left = tone16(300, 9000, 40)
    right = tone16(300, -5000, 30)
    inter = [v for pair in zip(left, right) for v in pair]
    write(AUDIO, "stereo16.wav", riff(fmt(2, 22050, 16), chunk(b"data", pcm16(inter))))
    write(AUDIO, "list_before_data.wav",
          riff(fmt(1, 22050, 16, size=16), chunk(b"LIST", b"INFOISFT\5\0\0\0test\0"), chunk(b"data", t)))
    # One second of 16-bit mono at 22050 Hz: 44100 data bytes.
    write(AUDIO, "one_second.wav", riff(fmt(1, 22050, 16), chunk(b"data", pcm16(tone16(22050, 8000, 100)))))


if __name__ == "__main__":
    main()
