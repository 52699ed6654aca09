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

// A section given by its coefficient arrays (order 1 to 4, b and a of
// order + 1 values) over the first n samples of a buffer; nothing happens
// when n or the order is out of range.
void runSection(std::vector<double>& buffer, int n, const double* b, const double* a, int order);

// Every section of the cascade in turn, in place. All sections are advanced
// together sample by sample (the same arithmetic as running them one after
// the other over the whole buffer, but without re-reading the buffer).
void runCascade(double* x, std::size_t n, const FilterCascade& cascade);

// Several independent buffers, each with its own cascade: runCascade on
// each, computed up to four buffers at a time (consecutive buffers whose
// cascades have the same section orders) through CascadeLanes.
void runCascades(double* const* buffers, const FilterCascade* cascades, std::size_t count, std::size_t n);

// True when both cascades have the same section orders, so they can share
// one CascadeLanes.
bool sameLayout(const FilterCascade& a, const FilterCascade& b);

// Up to four cascades with the same section orders, run side by side over
// interleaved samples: frame i of a block holds sample i of lane 0..3
// (x[4*i + lane]). Each lane computes exactly what runCascade computes for
// its buffer, up to the rounding of a different association of the sums;
// lanes never mix. The state is kept between calls, so a long signal is run
// block by block, and every section of the cascade works on a block while it
// is in the cache. Lanes beyond the given cascades run the first cascade
// (give them zeros).
class CascadeLanes {
public:
    static constexpr std::size_t Lanes = 4;
    static constexpr std::size_t MaxFrames = 256;

    CascadeLanes();
    CascadeLanes(const FilterCascade* cascades, std::size_t count);
    ~CascadeLanes();
    CascadeLanes(CascadeLanes&&) noexcept;
    CascadeLanes& operator=(CascadeLanes&&) noexcept;

    // Filters frames[0 .. 4*count-1] in place; count <= MaxFrames. A block
    // aligned to 32 bytes saves a copy.
    void run(double* frames, std::size_t count);

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

// The slope rule for int32 slopes (integer division by 6) and for double
// slopes (slope * (1/6) truncated toward zero). Every filter order of the
// processor comes from here and is held to +-MaxFilterOrder, whatever a
// setting or a file says.
inline constexpr int MaxFilterOrder = 4096;
inline int orderFromSlope(int slopeDbPerOctave)
{
    const int m = slopeDbPerOctave / 6;
    return m > MaxFilterOrder ? MaxFilterOrder : (m < -MaxFilterOrder ? -MaxFilterOrder : m);
}
int orderFromSlope(double slopeDbPerOctave);

}  // namespace pv::dsp
