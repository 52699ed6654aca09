#pragma once
// A sample-rate converter of interleaved float frames (libsoxr at its very
// high quality, linear phase). Used where a sound must reach a device that
// runs at another rate than the sound's own. At equal rates the frames pass
// unchanged, bit for bit.
//
// Fed in pieces with process() and closed with finish(), it gives the same
// frames as converting the whole sound at once with convert(): about
// frames * outRate / inRate of them, time-aligned with the input (the
// filter's delay is taken out).

#include <cstddef>
#include <string>
#include <vector>

struct soxr;

namespace pv::audio {

class Resampler {
public:
    // `channels` >= 1; the rates in Hz, > 0.
    Resampler(int channels, double inRate, double outRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // False (and error() says why) when the converter could not be made.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool passesThrough() const { return inRate_ == outRate_; }
    int channels() const { return channels_; }
    double inRate() const { return inRate_; }
    double outRate() const { return outRate_; }

    // Converts `frames` interleaved frames and appends what is ready to `out`.
    void process(const float* in, std::size_t frames, std::vector<float>& out);
    // Appends the frames still held in the filter; the converter then starts afresh.
    void finish(std::vector<float>& out);

    // A whole sound converted at once.
    static std::vector<float> convert(const std::vector<float>& in, int channels, double inRate, double outRate);

private:
    void run(const float* in, std::size_t frames, std::vector<float>& out);

    int channels_;
    double inRate_;
    double outRate_;
    soxr* soxr_ = nullptr;
    std::string error_;
};

}  // namespace pv::audio
