/*
 * Wraps a libsoxr stream converter for interleaved float frames. process() feeds pieces and
 * finish() drains the filter, both through run(), which appends to the caller's vector; convert()
 * chains the two for a whole sound. After a failed construction, process() and finish() do
 * nothing.
 */
#include "audio/Resampler.h"

#include <soxr.h>

#include <cmath>

namespace pv::audio {

Resampler::Resampler(int channels, double inRate, double outRate)
    : channels_(channels), inRate_(inRate), outRate_(outRate) {
    // The negated comparisons refuse NaN rates as well as zero and negative ones.
    if (channels < 1 || !(inRate > 0) || !(outRate > 0)) {
        error_ = "bad channels or rates";
        return;
    }
    // At equal rates soxr_ stays null, so process() and finish() must test passesThrough() before
    // they reach run().
    if (passesThrough()) return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    soxr_error_t err = nullptr;
    soxr_ = soxr_create(inRate, outRate, static_cast<unsigned>(channels), &err, &io, &quality, nullptr);
    if (err) {
        error_ = err;
        soxr_ = nullptr;
    }
}

Resampler::~Resampler() {
    if (soxr_) soxr_delete(soxr_);
}

// A null `in` tells soxr that the input has ended, which makes it give out the frames it still
// holds.
void Resampler::run(const float* in, std::size_t frames, std::vector<float>& out) {
    const auto ch = static_cast<std::size_t>(channels_);
    // Room for what this input gives, plus what the filter still holds.
    std::size_t room = static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * outRate_ / inRate_)) + 1024;
    std::size_t consumed = 0;
    for (;;) {
        const std::size_t start = out.size();
        // Grows the vector by the full room, then cuts it back to what was made. For 441 frames
        // from 44100 to 48000 Hz the room is 480 + 1024 = 1504 frames.
        out.resize(start + room * ch);
        std::size_t used = 0, made = 0;
        const float* from = in ? in + consumed * ch : nullptr;
        soxr_process(soxr_, from, in ? frames - consumed : 0, &used, out.data() + start, room, &made);
        out.resize(start + made * ch);
        consumed += used;
        // Input left over, or the output was full: go on.
        if (in ? consumed >= frames && made < room : made < room) break;
    }
}

void Resampler::process(const float* in, std::size_t frames, std::vector<float>& out) {
    // An empty piece must stop here: its pointer may be null, which run() would take as the end of
    // the sound.
    if (!ok() || frames == 0) return;
    if (passesThrough()) {
        out.insert(out.end(), in, in + frames * static_cast<std::size_t>(channels_));
        return;
    }
    run(in, frames, out);
}

void Resampler::finish(std::vector<float>& out) {
    if (!ok() || passesThrough()) return;
    run(nullptr, 0, out);
    // After the end of input the stream has to be reset before it can take another sound.
    soxr_clear(soxr_);
}

std::vector<float> Resampler::convert(const std::vector<float>& in, int channels, double inRate, double outRate) {
    Resampler r(channels, inRate, outRate);
    if (!r.ok()) return {};
    if (r.passesThrough()) return in;
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(static_cast<double>(in.size()) * outRate / inRate) + 64);
    // The constructor has refused channels below 1, so the division is sound; samples of an
    // incomplete last frame are dropped.
    r.process(in.data(), in.size() / static_cast<std::size_t>(channels), out);
    r.finish(out);
    return out;
}

}  // namespace pv::audio
