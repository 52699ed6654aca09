#!/usr/bin/env python3
"""Generates the program's own head-related impulse response set from a
spherical-head model (head shadow as a one-pole/one-zero filter whose zero
moves with the angle of incidence, and the interaural delay of a sphere).

Usage: make_hrtf.py OUTPUT_FOLDER [RATE]

Layout: OUTPUT_FOLDER/elev<e>/<L|R><e>e<aaa>a.wav, elevations -40..90 in
steps of 10, azimuths equally spaced from 0 (count per elevation below),
16-bit mono, RATE Hz (default 44100), 128 taps. Azimuth grows towards the
listener's right; a response sample s means s / 8192.5 as a filter tap.
"""
import math
import os
import struct
import sys

import numpy as np

COUNTS = {-40: 56, -30: 60, -20: 72, -10: 72, 0: 72, 10: 72, 20: 72, 30: 60,
          40: 56, 50: 45, 60: 36, 70: 24, 80: 12, 90: 1}
HEAD_RADIUS = 0.0875  # m
SOUND_SPEED = 343.0   # m/s
TAPS = 128
FFT = 512
ONSET = 12            # samples before the earliest arrival
ALPHA_MIN, THETA_MIN = 0.1, math.radians(150)


def direction(elev, azim):
    e, a = math.radians(elev), math.radians(azim)
    return np.array([math.cos(e) * math.sin(a), math.cos(e) * math.cos(a), math.sin(e)])


def response(elev, azim, ear, rate):
    ear_axis = np.array([-1.0 if ear == "L" else 1.0, 0.0, 0.0])
    theta = math.acos(max(-1.0, min(1.0, float(direction(elev, azim) @ ear_axis))))
    # angle from the ear axis -> angle of incidence measured from the ear
    alpha = (1 + ALPHA_MIN / 2) + (1 - ALPHA_MIN / 2) * math.cos(theta / THETA_MIN * math.pi)
    w0 = SOUND_SPEED / HEAD_RADIUS
    delay = HEAD_RADIUS / SOUND_SPEED * ((1 - math.cos(theta)) if theta < math.pi / 2
                                          else (theta - math.pi / 2 + 1))
    f = np.fft.rfftfreq(FFT, 1.0 / rate)
    w = 2 * np.pi * f
    shadow = (1 + 1j * alpha * w / (2 * w0)) / (1 + 1j * w / (2 * w0))
    h = shadow * np.exp(-1j * w * (delay + ONSET / rate))
    ir = np.fft.irfft(h, FFT)[:TAPS]
    ir *= np.hanning(2 * TAPS)[TAPS:] ** 0.25  # fade the tail
    return ir


def write_wave(path, samples, rate):
    data = struct.pack("<%dh" % len(samples), *samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " + struct.pack(
        "<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16) + b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as fh:
        fh.write(header + data)


def main(argv):
    out = argv[1]
    rate = int(argv[2]) if len(argv) > 2 else 44100
    for elev, count in COUNTS.items():
        folder = os.path.join(out, "elev%d" % elev)
        os.makedirs(folder, exist_ok=True)
        step = 360.0 / count
        for k in range(count):
            azim = int(math.trunc(step * k + 0.5))
            for ear in "LR":
                ir = response(elev, azim, ear, rate)
                q = np.clip(np.round(ir * 8192.5), -32767, 32767).astype(int)
                write_wave(os.path.join(folder, "%s%de%03da.wav" % (ear, elev, azim)), list(q), rate)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
