#!/usr/bin/env python3
"""Times our processing chain and the independent scipy reference on the
same 2-second 44.1 kHz token in one run, and reports milliseconds and the
ratio.

Usage: compare_reference.py [BUILD_DIR]   (default: ../build)

Settings: the default vocoder (8 channels, 24 dB/octave, sine carriers,
one ear) and the worst setting (22 channels, 240 dB/octave, both ears).
Run it with the system's python3 (numpy and scipy from Debian).
"""
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "reference"))
import vocoder_reference as ref  # noqa: E402

RATE = 44100


def make_token():
    n = 2 * RATE
    t = np.arange(n) / RATE
    rng = ref.Lcg15(7)
    noise = (rng.draws(n) - 16384) * 0.05
    am = 0.6 + 0.4 * np.sin(2 * np.pi * 3.0 * t)
    x = am * (4000 * np.sin(2 * np.pi * 310 * t) + 3000 * np.sin(2 * np.pi * 1270 * t)
              + 2000 * np.sin(2 * np.pi * 3150 * t)) + noise
    return np.trunc(x).astype("<i2")


def settings(channels, slope):
    return {
        "fs": RATE, "ProcessorType": 0, "CarrierType": 1, "ChannelCount": channels,
        "AnalysisSlope": slope, "CarrierSlope": slope, "EnvelopeSlope": 24,
        "EnvelopeCutoffHz": 160.0, "Comodulation": 0, "SplittingMode": 0, "F0Hz": 100.0,
        "NoLevelAdjust": 0, "SmearingMm": 0.0, "PreFilterLowHz": 100.0,
        "PreFilterHighHz": 600.0, "PreFilterSlope": 240.0,
        "AnalysisLowHz": 200.0, "AnalysisHighHz": 7000.0,
        "CarrierLowHz": 200.0, "CarrierHighHz": 7000.0,
    }


def time_reference(token, s, ears, repeats=3):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        for _ in range(ears):
            ref.vocode(token.astype(float), s, ref.Lcg15(1))
        best = min(best, time.perf_counter() - start)
    return best * 1000


def time_ours(build, token_path):
    exe = os.path.join(build, "bench", "bench_processing")
    env = dict(os.environ, PV_BENCH_TOKEN=token_path)
    out = subprocess.run([exe, "--benchmark_format=json", "--benchmark_min_time=0.5",
                          "--benchmark_filter=BM_DefaultVocoder|BM_WorstBothEars"],
                         env=env, check=True, capture_output=True, text=True).stdout
    res = {}
    for b in json.loads(out)["benchmarks"]:
        unit = {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
        res[b["name"]] = b["real_time"] * unit
    return res


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build")
    token = make_token()
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "token.i16")
        token.tofile(path)
        ours = time_ours(build, path)
    rows = [
        ("default 8 ch 24 dB/oct, one core", "BM_DefaultVocoder/1/real_time", settings(8, 24), 1),
        ("default 8 ch 24 dB/oct, all cores", "BM_DefaultVocoder/0/real_time", settings(8, 24), 1),
        ("worst 22 ch 240 dB/oct both ears, one core", "BM_WorstBothEars/1/real_time", settings(22, 240), 2),
        ("worst 22 ch 240 dB/oct both ears, all cores", "BM_WorstBothEars/0/real_time", settings(22, 240), 2),
    ]
    print("%-46s %10s %10s %7s" % ("setting", "ours ms", "scipy ms", "ratio"))
    cache = {}
    for label, name, s, ears in rows:
        key = (s["ChannelCount"], ears)
        if key not in cache:
            cache[key] = time_reference(token, s, ears)
        r = cache[key]
        o = ours.get(name, float("nan"))
        print("%-46s %10.1f %10.1f %7.1f" % (label, o, r, r / o))
    return 0


if __name__ == "__main__":
    sys.exit(main())
