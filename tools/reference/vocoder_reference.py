#!/usr/bin/env python3
"""Independent reference of the speech processing, written with numpy and
scipy only (no code shared with the C++ program).

Usage:
  vocoder_reference.py SETTINGS.json INPUT.i16 OUTPUT.f64

SETTINGS.json holds {"op": ..., "fs": ..., ...}; INPUT is little-endian
16-bit samples, OUTPUT is written as little-endian float64 values: the
processed signal before its conversion back to 16 bits.

Operations: "vocode" (channel vocoder and the filtered paths, with band
tables computed here from the Greenwood settings), "custom"
(custom parameter table), "smear", "noise" (noise mixing), "filter" (one
Butterworth filter), "edges" (Greenwood band edges), "normalize", "split",
"rms" (windowed level measure).
"""
import json
import sys

import numpy as np
from scipy import signal


class Lcg15:
    """The classic 15-bit linear congruential generator."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def draws(self, n):
        out = np.empty(n, dtype=np.int64)
        for i in range(n):
            out[i] = self.next()
        return out


def greenwood_x(f):
    return np.log10(np.asarray(f, dtype=float) / 165.4 + 0.88) / 0.06


def greenwood_f(x):
    return 165.4 * (10.0 ** (0.06 * np.asarray(x, dtype=float)) - 0.88)


def greenwood_bands(lo, hi, n):
    x = np.linspace(greenwood_x(lo), greenwood_x(hi), n + 1)
    f = greenwood_f(x)
    return f[:-1], f[1:]


def level(x):
    x = np.asarray(x, dtype=float)
    if x.size == 0:
        return -np.inf
    with np.errstate(divide="ignore"):
        return 10 * np.log10(np.sum(x * x) / x.size)


def lowpass(x, fc, order, fs):
    if order <= 0:
        return x
    return signal.sosfilt(signal.butter(order, fc, "lowpass", fs=fs, output="sos"), x)


def highpass(x, fc, order, fs):
    if order <= 0:
        return x
    return signal.sosfilt(signal.butter(order, fc, "highpass", fs=fs, output="sos"), x)


def bandpass(x, lo, hi, order, fs):
    if order <= 0:
        return x
    # scipy needs edges strictly inside (0, fs/2); an edge at Nyquist is
    # pulled in by a hair (the C++ design then also passes up to Nyquist).
    hi = min(hi, fs / 2 * (1 - 1e-9))
    return signal.sosfilt(signal.butter(order, [lo, hi], "bandpass", fs=fs, output="sos"), x)


def smear(pcm, fs, mm):
    n = len(pcm)
    out = np.zeros(n)
    hops = n // 256
    if hops <= 1:
        return out
    w = (fs / 2) / 256
    k = np.arange(1, 257)
    x = greenwood_x(k * w)
    # bins nearest to the band's edges, both included
    a = np.clip(np.floor(greenwood_f(x - mm) / w + 0.5), 1, 256).astype(int)
    b = np.clip(np.floor(np.minimum(greenwood_f(x + mm) / w, 1e6) + 0.5) + 1, 1, 257).astype(int)
    b = np.where(b <= a, a + 1, b)
    hann = 0.5 - 0.5 * np.cos(2 * np.pi * np.arange(512) / 511)
    for f in range(hops - 1):
        start = 256 * f
        frame = np.zeros(512)
        seg = pcm[start:start + 512]
        frame[:len(seg)] = seg
        spec = np.fft.fft(frame)
        mag = np.abs(spec)
        weights = np.ones(512)
        for i, kk in enumerate(k):
            mean = np.mean(mag[a[i]:b[i]])
            weights[kk] = mag[kk] / mean if mean > 0 else 0.0
        weights[512 - k[:255]] = weights[k[:255]]
        with np.errstate(divide="ignore", invalid="ignore"):
            spec = np.where(weights > 0, spec / np.where(weights > 0, weights, 1), 0)
        frame = np.real(np.fft.ifft(spec)) * hann
        m = min(512, n - start)
        out[start:start + m] += frame[:m]
    return out


def order6(slope):
    return int(np.trunc(slope * (1.0 / 6.0)))


def filtered_input(pcm, s):
    fs = s["fs"]
    x = smear(pcm, fs, s["SmearingMm"]) if s["SmearingMm"] > 0 else pcm.astype(float)
    lo, hi = s["PreFilterLowHz"], s["PreFilterHighHz"]
    order = order6(s["PreFilterSlope"])
    ny = fs / 2
    if lo <= 0 and hi <= 0:
        return x
    if lo > 0:
        return bandpass(x, lo, hi, order, fs) if 0 < hi < ny else highpass(x, lo, order, fs)
    return lowpass(x, hi, order, fs) if hi < ny else x


def band_tables(s):
    """The analysis and carrier bands, computed here from the settings
    (Greenwood allocation of both sides)."""
    n = s["ChannelCount"]
    al, au = greenwood_bands(s["AnalysisLowHz"], s["AnalysisHighHz"], n)
    cl, cu = greenwood_bands(s["CarrierLowHz"], s["CarrierHighHz"], n)
    return al, au, cl, cu


def channel_loop(pcm, s, rng):
    fs = s["fs"]
    n = len(pcm)
    ny, mu = fs / 2, fs * 0.0005
    al, au, cl, cu = band_tables(s)
    ct = s["CarrierType"]
    comod = s["Comodulation"] and not s["SplittingMode"]
    t = np.arange(n, dtype=float)
    out = np.zeros(n)
    centres = np.sqrt(cl * cu)
    for i in range(s["ChannelCount"]):
        if not (al[i] < ny - mu and cl[i] < ny - mu):
            continue
        x = pcm.astype(float)
        x = bandpass(x, al[i], min(au[i], ny), s["AnalysisSlope"] // 6, fs)
        x = np.maximum(x, 0)
        env = lowpass(x, s["EnvelopeCutoffHz"], s["EnvelopeSlope"] // 6, fs)
        ci = centres[i]
        if ct == 1 and comod:
            rho = cu[i] / cl[i]
            f1, f2, f3 = cl[i] * rho ** (1 / 6), cl[i] * rho ** 0.5, cl[i] * rho ** (5 / 6)
            if f3 < ny:
                out += env * (np.sin(2 * np.pi * t * f3 / fs) + np.sin(2 * np.pi * t * f2 / fs)
                              + np.sin(2 * np.pi * t * f1 / fs))
        elif ct == 1:
            for j in range(s["ChannelCount"]):
                cj = centres[j]
                if cj >= ny:
                    continue
                q = max(cj, ci) / min(cj, ci)
                g = 10 ** (-np.log2(q) * s["CarrierSlope"] / 20)
                out += g * np.sin(2 * np.pi * t * cj / fs) * env
        elif ct == 2:
            v = (rng.draws(n) / 32767.0 - 0.5) * 10
            if ci >= ny:
                continue
            m = s["CarrierSlope"] // 6
            if comod:
                d = int(abs(s["F0Hz"]) / 6)
                if s["F0Hz"] > 0:
                    v = highpass(lowpass(v, ci, d, fs), ci, m, fs)
                else:
                    v = highpass(lowpass(v, ci, m, fs), ci, d, fs)
            else:
                v = highpass(lowpass(v, ci, m, fs), ci, m, fs)
            out += v * env
        else:
            sign = np.where(rng.draws(n) >= 16383, -1.0, 1.0)
            out += bandpass(env * sign, cl[i], min(cu[i], ny), s["CarrierSlope"] // 6, fs)
    return out


def gain_to(x, target):
    lx = level(x)
    if not np.isfinite(lx):
        return np.zeros_like(x)
    return x * 10 ** ((target - lx) / 20)


def vocode(pcm, s, rng):
    lin = level(pcm)
    if not np.isfinite(lin):
        return np.zeros(len(pcm))
    ptype = s["ProcessorType"]
    if ptype == 1:
        out = filtered_input(pcm, s)
    elif ptype == 3:
        f = np.clip(np.trunc(filtered_input(pcm, s)), -32768, 32767)
        out = channel_loop(f, s, rng)
    else:
        out = channel_loop(pcm, s, rng)
    if ptype == 2:
        out = gain_to(out, lin) + gain_to(filtered_input(pcm, s), lin)
    if ptype == 1 and s["NoLevelAdjust"]:
        return out
    return gain_to(out, lin)


def custom(pcm, s, rng):
    fs = s["fs"]
    n = len(pcm)
    ny, mu = fs / 2, fs * 0.0005
    lin = level(pcm)
    if not np.isfinite(lin):
        return np.zeros(n)
    t = np.arange(n, dtype=float)
    out = np.zeros(n)
    for row in s["rows"]:
        if not (row[0] < ny - mu and row[5] < ny - mu):
            continue
        x = bandpass(pcm.astype(float), row[0], min(row[1], ny), order6(row[2]), fs)
        env = lowpass(np.maximum(x, 0), row[3], order6(row[4]), fs)
        if int(row[8]) == 1:
            c = np.sqrt(row[5] * row[6])
            if c < ny:
                out += env * np.sin(2 * np.pi * t * c / fs)
        else:
            sign = np.where(rng.draws(n) >= 16383, -1.0, 1.0)
            out += bandpass(env * sign, row[5], min(row[6], ny), order6(row[7]), fs)
    return gain_to(out, lin)


def noise_mix(pcm, s, rng, recording):
    fs = s["fs"]
    n_speech = len(pcm)
    margin = int(np.trunc(fs * s["NoiseMarginMs"] * 0.001))
    n = n_speech + max(0, margin)
    if s["NoiseType"] == 0:
        v = rng.draws(n) / 32767.0 - 0.5
    elif s["NoiseType"] == 2:
        o = rng.next() * (len(recording) - n) // 32767
        v = recording[o:o + n].astype(float)
    else:
        v = lowpass((rng.draws(n) / 32767.0 - 0.5) * 32767, 800.0, 2, fs)
    ls, ln = level(pcm), level(v)
    if not np.isfinite(ls):
        return np.zeros(n)
    gs = 10 ** ((s["NoiseSnrDb"] - (ls - ln)) / 20) if np.isfinite(ln) else 1.0
    d = (n - n_speech) // 2
    v = v.copy()
    v[d:d + n_speech] += gs * pcm
    return gain_to(v, ls)


def rms(pcm, s):
    fs = s["fs"]
    n = len(pcm)
    g = int(np.trunc(fs * s["WindowMs"] * 0.001))
    if g < 1 or g > n:
        g = n
    w = n // g
    x = pcm.astype(float)
    mode = s["Mode"]
    if mode not in (0, 1, 2):
        m = np.sum(x * x) / n
        return np.array([10 * np.log10(m) if m >= 1 else 0.0])
    lv = []
    for k in range(w):
        ssum = np.sum(x[k * g:(k + 1) * g] ** 2)
        lv.append(10 * np.log10(ssum / g) if ssum >= 1 else 0.0)
    if mode == 0:
        return np.array([max([0.0] + lv)])
    if mode == 1:
        return np.array([min([9999.0] + lv)])
    return np.array([np.mean(lv)])


def main(argv):
    with open(argv[1]) as fh:
        s = json.load(fh)
    pcm = np.fromfile(argv[2], dtype="<i2").astype(float)
    rng = Lcg15(s.get("seed", 1))
    op = s["op"]
    fs = s.get("fs", 16000)
    if op == "vocode":
        out = vocode(pcm, s, rng)
    elif op == "custom":
        out = custom(pcm, s, rng)
    elif op == "smear":
        out = smear(pcm, fs, s["SmearingMm"])
    elif op == "noise":
        rec = np.fromfile(s["recording"], dtype="<i2") if s.get("recording") else None
        out = noise_mix(pcm, s, rng, rec)
    elif op == "filter":
        kind = s["kind"]
        if kind == "low":
            out = lowpass(pcm, s["f1"], s["order"], fs)
        elif kind == "high":
            out = highpass(pcm, s["f1"], s["order"], fs)
        else:
            out = bandpass(pcm, s["f1"], s["f2"], s["order"], fs)
    elif op == "edges":
        lo, hi = greenwood_bands(s["low"], s["high"], s["n"])
        out = np.concatenate([lo, hi])
    elif op == "normalize":
        out = gain_to(pcm, s["target"]) if np.isfinite(level(pcm)) else np.zeros(len(pcm))
    elif op == "split":
        g, sp = s["F0Hz"], s["split"]
        low = (s["part"] == 1) if s["Comodulation"] else (s["part"] == 0)
        if low:
            y = lowpass(pcm, sp - g if g <= sp else sp, 40, fs)
        else:
            y = highpass(pcm, sp + g if g <= sp else g, 40, fs)
        out = gain_to(y, level(pcm)) if np.isfinite(level(pcm)) else np.zeros(len(pcm))
    elif op == "rms":
        out = rms(pcm, s)
    else:
        print("unknown operation " + op, file=sys.stderr)
        return 2
    np.asarray(out, dtype="<f8").tofile(argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
