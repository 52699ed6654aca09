#pragma once
// Butterworth low-pass, high-pass and band-pass designs by the bilinear
// transform, run as a cascade of recursive sections (direct form I, zero
// initial state) in place over a buffer of doubles.
//
// Orders: a low/high-pass of order m is trunc(m/2) second-order sections
// plus one first-order section when m is odd; a band-pass of order m is
// trunc(m/2) fourth-order sections plus one second-order section when m is
// odd. Order 0 (or less) is no filtering. The odd section runs first.
#include <cstddef>
#include <vector>

namespace pv::dsp {

struct FilterSection {
    int order = 0;          // 1, 2 or 4
    double b[5] = {};       // order + 1 used
    double a[5] = {};       // a[0] = 1
};

using FilterCascade = std::vector<FilterSection>;

FilterCascade butterworthLowPass(double cutoffHz, int order, double sampleRate);
FilterCascade butterworthHighPass(double cutoffHz, int order, double sampleRate);
FilterCascade butterworthBandPass(double lowHz, double highHz, int order, double sampleRate);

// One section in place: y[n] = b0 x[n] + sum_k (b[k] x[n-k] - a[k] y[n-k]).
void runSection(double* x, std::size_t n, const FilterSection& s);

// Every section of the cascade in turn, in place. All sections are advanced
// together sample by sample (the same arithmetic as running them one after
// the other over the whole buffer, but without re-reading the buffer).
void runCascade(double* x, std::size_t n, const FilterCascade& cascade);

// Several independent buffers, each with its own cascade: the same result as
// runCascade on each, computed several buffers at a time so the recursions of
// different buffers overlap in the processor.
void runCascades(double* const* buffers, const FilterCascade* cascades, std::size_t count, std::size_t n);

// The slope rule for int32 slopes (integer division by 6) and for double
// slopes (slope * (1/6) truncated toward zero).
inline int orderFromSlope(int slopeDbPerOctave) { return slopeDbPerOctave / 6; }
int orderFromSlope(double slopeDbPerOctave);

}  // namespace pv::dsp
