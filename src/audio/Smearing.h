#pragma once
// Spectral smearing: the short-time magnitude spectrum (512-point frames,
// hop 256) is averaged over a band of fixed width along the cochlea while
// the phases are kept; the signal is rebuilt by Hann-windowed overlap-add.
#include <cstddef>
#include <cstdint>

namespace pv::dsp {

// out[0..n-1] = the smeared version of pcm[0..n-1]. A band that holds only
// zero magnitudes (silence) gives zero for its bins, never NaN.
void smearSpectrum(const std::int16_t* pcm, std::size_t n, double fs, double smearingMm, double* out);

}  // namespace pv::dsp
