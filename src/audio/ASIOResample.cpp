// Resampling of loudspeaker tokens to the engine's 44100 Hz by windowed-sinc
// interpolation, keeping the RMS level.
#include <cmath>

#include "audio/ASIOControl.h"
#include "audio/ASIOSignal.h"
#include "audio/WaveFileIO.h"
#include "platform/MessageSink.h"
#include "platform/Path.h"

// Reads the whole file to learn its rate. One that cannot be read gives false as well, so
// playListToken goes on with the original path and its own read reports the failure.
bool CASIOControl::NeedsResampling(const std::string& path) {
    pv::wave::CheckedFile wave;
    return pv::wave::readChecked(pv::path::resolve(path), wave) == pv::wave::CheckedResult::Ok &&
           wave.format.sampleRate < static_cast<std::uint32_t>(pv::asio::Rate);
}

void CASIOControl::SincInterpolate(const double* input, double* output, int inLength, int outLength,
                                   int halfWidth) {
    // Nothing is written to output here, so it keeps what the caller put in it.
    if (inLength <= 0 || outLength <= 0 || halfWidth <= 0) return;
    // Input samples per output sample: 1000 values onto 2000 give 0.5, so output 3 lies at input
    // position 1.5.
    const double step = static_cast<double>(inLength) / outLength;
    // Going down in rate, the kernel widens by the ratio so that it cuts at
    // the new Nyquist frequency, and what the new rate cannot hold does not
    // fold back into the band.
    const double scale = step > 1.0 ? 1.0 / step : 1.0;
    // At a step of 2 and a half width of 10 the kernel spans 20 input samples each way, and scale
    // 0.5 brings their distance back to at most 10.
    const int reach = step > 1.0 ? static_cast<int>(std::ceil(halfWidth * step)) : halfWidth;
    double t = 0.0;
    for (int j = 0; j < outLength; ++j, t += step) {
        double sum = 0.0;
        for (int k = -reach; k < reach; ++k) {
            const long n = static_cast<long>(std::trunc(t + k));
            if (n < 0 || n >= inLength) continue;
            const double delta = (static_cast<double>(n) - t) * scale;
            // The rounded-up reach can pass the window's edge, where the cosine would start to
            // rise again.
            if (scale < 1.0 && std::fabs(delta) >= halfWidth) continue;
            // The limit of sin(x)/x at zero, where the division would give 0/0.
            const double sinc = delta == 0.0 ? 1.0 : std::sin(pv::asio::Pi * delta) / (pv::asio::Pi * delta);
            // Hann window: 1 at delta 0, falling to 0 at halfWidth on either side.
            const double window = 0.5 - 0.5 * std::cos(2.0 * pv::asio::Pi * (delta / (2.0 * halfWidth) + 0.5));
            sum += sinc * window * scale * input[n];
        }
        output[j] = sum;
    }
}

bool CASIOControl::ResampleTo44100(const std::string& input, const std::string& output) {
    pv::wave::CheckedFile wave;
    const pv::wave::CheckedResult r = pv::wave::readChecked(pv::path::resolve(input), wave);
    if (r != pv::wave::CheckedResult::Ok || wave.samples.empty() || wave.format.sampleRate == 0) {
        pv::messageBox(pv::wave::withPath("The input file %s can not be loaded!", input));
        return false;
    }
    const std::size_t m = wave.samples.size();
    std::vector<double> x(wave.samples.begin(), wave.samples.end());
    const double inLevel = pv::wave::level(x);
    // 1000 samples at 22050 Hz become 2000. A single sample at 88200 Hz comes to 0.5, truncated to
    // 0, and is refused below without a message.
    const std::size_t k = static_cast<std::size_t>(
        std::trunc(static_cast<double>(m) * pv::asio::Rate / static_cast<double>(wave.format.sampleRate)));
    if (k == 0) return false;
    std::vector<double> y(k);
    SincInterpolate(x.data(), y.data(), static_cast<int>(m), static_cast<int>(k), 10);
    const double outLevel = pv::wave::level(y);
    // Silence has no finite level to match, so it is copied at gain 1.
    const double match = std::isfinite(inLevel) && std::isfinite(outLevel) ? pv::wave::dbToGain(inLevel - outLevel) : 1.0;
    std::vector<std::int16_t> out(k);
    for (std::size_t i = 0; i < k; ++i) out[i] = pv::wave::toPcmLimited(y[i] * match);
    pv::wave::Format f = wave.format;
    f.sampleRate = pv::asio::Rate;
    // Two bytes per mono sample. Rate and byte rate have to change together for the header to
    // agree with the new samples.
    f.bytesPerSecond = 2 * pv::asio::Rate;
    return pv::wave::writeFile(pv::path::resolve(output), pv::wave::canonicalHeader(f, static_cast<std::uint32_t>(2 * k)),
                               out);
}
