#include "audio/Smearing.h"

#include <cmath>

#include "audio/Fft.h"
#include "audio/SpeechProcessor.h"

namespace pv::dsp {

void smearSpectrum(const std::int16_t* pcm, std::size_t n, double fs, double mm, double* out)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = 0.0;
    const std::size_t hops = n / 256;
    if (hops <= 1)
        return;
    const std::size_t frames = hops - 1;
    CFFT fft;
    double re[512], im[512], xr[512], xi[512], weight[512], mag[257];
    const double w = (fs / 2) / 256;
    // The smearing band of each bin depends only on fs and mm.
    int bandLo[257], bandHi[257];
    for (int k = 1; k <= 256; ++k) {
        const double x = CSpeechProcessor::GreenwoodPosition(k * w);
        // The band runs from the bin nearest to the lower edge to the bin
        // nearest to the upper edge, both included, so a band narrower than
        // a bin holds the bin itself (truncating would pull every band one
        // bin down and shift the smeared spectrum).
        const double fa = CSpeechProcessor::GreenwoodFrequency(x - mm) / w + 0.5;
        const double fb = CSpeechProcessor::GreenwoodFrequency(x + mm) / w + 0.5;
        int a = fa < 1.0 ? 1 : (fa > 256.0 ? 256 : static_cast<int>(fa));
        int b = fb > 256.0 ? 257 : (fb < 1.0 ? 1 : static_cast<int>(fb) + 1);
        if (b <= a)
            b = a + 1;
        bandLo[k] = a;
        bandHi[k] = b;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        const std::size_t start = 256 * f;
        for (int j = 0; j < 512; ++j) {
            re[j] = start + j < n ? static_cast<double>(pcm[start + j]) : 0.0;
            im[j] = 0.0;
        }
        fft.Transform(512, false, re, im, xr, xi);
        for (int k = 1; k <= 256; ++k)
            mag[k] = std::sqrt(xr[k] * xr[k] + xi[k] * xi[k]);
        for (int k = 1; k <= 256; ++k) {
            double sum = 0;
            for (int q = bandLo[k]; q < bandHi[k]; ++q)
                sum += mag[q];
            const double mean = sum / (bandHi[k] - bandLo[k]);
            // A zero weight or mean (silent band) maps the bin to silence.
            weight[k] = mean > 0 ? mag[k] / mean : 0.0;
        }
        weight[0] = 1.0;
        for (int k = 1; k <= 255; ++k)
            weight[512 - k] = weight[k];
        for (int k = 0; k < 512; ++k) {
            if (weight[k] > 0) {
                xr[k] /= weight[k];
                xi[k] /= weight[k];
            } else {
                xr[k] = 0.0;
                xi[k] = 0.0;
            }
        }
        fft.Transform(512, true, xr, xi, re, im);
        CFFT::ApplyWindow(3, 512, re);
        for (int j = 0; j < 512 && start + j < n; ++j)
            out[start + j] += re[j];
    }
}

}  // namespace pv::dsp
