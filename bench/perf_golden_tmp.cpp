// Temporary: dumps / compares outputs of many settings (removed when done).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "audio/SpeechProcessor.h"
#include "platform/Random.h"

// One setting under test. main copies the fields into the processor: slope goes to both
// AnalysisSlope and CarrierSlope, lo, hi and ps go to the pre-filter, and fs also fixes how many
// samples the input has.
struct Case { const char* name; int type, carrier, slope, channels; double fs; int comod; double smear, lo, hi, ps; int custom; };

int main(int argc, char** argv)
{
    const Case cases[] = {
        {"default", 0, 1, 24, 8, 44100, 0, 0, 100, 600, 240, 0},
        {"worst", 0, 1, 240, 22, 44100, 0, 0, 100, 600, 240, 0},
        {"s6", 0, 1, 6, 8, 16000, 0, 0, 100, 600, 240, 0},
        {"s30", 0, 1, 30, 8, 22050, 0, 0, 100, 600, 240, 0},
        {"tt", 0, 1, 24, 8, 16000, 1, 0, 100, 600, 240, 0},
        {"bn", 0, 0, 24, 8, 16000, 0, 0, 100, 600, 240, 0},
        {"bn30", 0, 0, 30, 22, 44100, 0, 0, 100, 600, 240, 0},
        {"bn240", 0, 0, 240, 22, 44100, 0, 0, 100, 600, 240, 0},
        {"nn", 0, 2, 24, 8, 22050, 0, 0, 100, 600, 240, 0},
        {"nnc", 0, 2, 30, 8, 16000, 1, 0, 100, 600, 240, 0},
        {"f240", 1, 1, 24, 8, 44100, 0, 0, 300, 3000, 240, 0},
        {"fsm", 1, 1, 24, 8, 16000, 0, 1.0, 0, 0, 240, 0},
        {"hy", 2, 1, 24, 8, 16000, 0, 0, 100, 600, 24, 0},
        {"fv", 3, 1, 24, 8, 44100, 0, 0, 100, 4000, 24, 0},
        {"fv0", 3, 0, 30, 7, 16000, 0, 0, 0, 0, 240, 0},
    };
    const bool dump = argc > 2 && std::strcmp(argv[1], "dump") == 0;
    // Holds the outputs back to back: for each case in table order, the run with thread count 1,
    // then the run with 0. The comparison walks the same order, so a reference fits only the case
    // list it was dumped with.
    std::vector<double> all;
    for (const Case& c : cases) {
        // The fixed seed gives the same input in each program run, so a difference from the
        // reference comes from the processing.
        pv::Random15 r(7);
        // 1.3 s of signal, 20800 samples at 16000 Hz. The comparison computes n with the same
        // expression, so the two must change together.
        std::vector<std::int16_t> in(static_cast<std::size_t>(1.3 * c.fs));
        for (std::size_t i = 0; i < in.size(); ++i) {
            const double t = i / c.fs;
            in[i] = static_cast<std::int16_t>((0.6 + 0.4 * std::sin(2 * M_PI * 3 * t)) *
                                                  (4000 * std::sin(2 * M_PI * 310 * t) + 3000 * std::sin(2 * M_PI * 1270 * t)) +
                                              (r.next() - 16384) * 0.2);
        }
        CSpeechProcessor p;
        p.SetDefaults();
        p.ProcessorType = c.type;
        p.CarrierType = c.carrier;
        p.AnalysisSlope = p.CarrierSlope = c.slope;
        p.ChannelCount = c.channels;
        p.Comodulation = c.comod;
        p.SmearingMm = c.smear;
        p.PreFilterLowHz = c.lo;
        p.PreFilterHighHz = c.hi;
        p.PreFilterSlope = c.ps;
        p.ComputeBandEdges();
        pv::Random15 rr(3);
        p.SetRandom(&rr);
        for (int th : {1, 0}) {
            p.SetThreadCount(th);
            // Both thread counts start from the same seed; otherwise differing random numbers
            // would look like a dependence on threads.
            pv::Random15 r2(3);
            p.SetRandom(&r2);
            std::vector<double> out;
            p.VocodeSamples(in, c.fs, out);
            all.insert(all.end(), out.begin(), out.end());
        }
    }
    if (dump) {
        // Raw doubles without a header, 8 bytes each.
        std::ofstream(argv[2], std::ios::binary).write(reinterpret_cast<const char*>(all.data()), all.size() * 8);
        return 0;
    }
    std::vector<double> ref(all.size());
    std::ifstream(argv[1], std::ios::binary).read(reinterpret_cast<char*>(ref.data()), ref.size() * 8);
    std::size_t off = 0;
    int ci = 0;
    for (const Case& c : cases) {
        const std::size_t n = static_cast<std::size_t>(1.3 * c.fs);
        for (int th = 0; th < 2; ++th) {
            double d = 0, s = 0, dt = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // sqrt(d / s) is the error relative to the reference's energy: d = 1 and s = 10000
                // print as 0.01.
                d += (all[off + i] - ref[off + i]) * (all[off + i] - ref[off + i]);
                s += ref[off + i] * ref[off + i];
                // The one-thread output of the same case lies n samples earlier. dt stays 0 only
                // when the two runs agree exactly.
                if (th == 1)
                    dt += std::fabs(all[off + i] - all[off - n + i]);
            }
            std::printf("%-8s threads %s rel %.3g%s\n", c.name, th ? "all" : "1  ", std::sqrt(d / s),
                        th ? (dt == 0 ? " (same as 1 thread)" : " THREAD-DEPENDENT") : "");
            off += n;
        }
        ++ci;
    }
    return 0;
}
