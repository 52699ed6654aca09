#!/usr/bin/env python3
"""Converts interleaved 32-bit float frames from one sample rate to another
exactly (scipy's polyphase resample_poly at the reduced ratio of the rates),
channel by channel. Usage: resample_reference.py IN.f32 CHANNELS IN_RATE OUT_RATE OUT.f32"""
import sys
from math import gcd

import numpy as np
from scipy.signal import resample_poly


def main():
    src, channels, in_rate, out_rate, dst = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    x = np.fromfile(src, dtype="<f4").astype(np.float64).reshape(-1, channels)
    g = gcd(in_rate, out_rate)
    up, down = out_rate // g, in_rate // g
    # A long Kaiser window: the reference's own error stays far below what is compared.
    y = resample_poly(x, up, down, axis=0, window=("kaiser", 10.0)) if up != down else x
    y.astype("<f4").tofile(dst)


if __name__ == "__main__":
    main()
