#include "audio/Butterworth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace pv::dsp {

namespace {

FilterSection section1(double b0, double b1, double a1)
{
    FilterSection s;
    s.order = 1;
    s.b[0] = b0;
    s.b[1] = b1;
    s.a[0] = 1.0;
    s.a[1] = a1;
    return s;
}

FilterSection section2(double b0, double b1, double b2, double a1, double a2)
{
    FilterSection s;
    s.order = 2;
    s.b[0] = b0;
    s.b[1] = b1;
    s.b[2] = b2;
    s.a[0] = 1.0;
    s.a[1] = a1;
    s.a[2] = a2;
    return s;
}

}  // namespace

int orderFromSlope(double slopeDbPerOctave)
{
    const double v = slopeDbPerOctave * (1.0 / 6.0);
    if (!std::isfinite(v))
        return 0;
    if (v > MaxFilterOrder)
        return MaxFilterOrder;
    if (v < -MaxFilterOrder)
        return -MaxFilterOrder;
    return static_cast<int>(v);
}

FilterCascade butterworthLowPass(double fc, int m, double fs)
{
    FilterCascade c;
    if (m <= 0)
        return c;
    const double k = std::tan(M_PI * fc / fs);
    if (m % 2 == 1)
        c.push_back(section1(k / (k + 1), k / (k + 1), (k - 1) / (k + 1)));
    const double k2 = k * k;
    for (int i = 1; i <= 2 * (m / 2) - 1; i += 2) {
        const double h = 2.0 * std::sin(i * M_PI / (2.0 * m)) * k;
        const double l = k2 + h + 1.0;
        c.push_back(section2(k2 / l, 2 * k2 / l, k2 / l, (2 * k2 - 2) / l, (k2 + 1 - h) / l));
    }
    return c;
}

FilterCascade butterworthHighPass(double fc, int m, double fs)
{
    FilterCascade c;
    if (m <= 0)
        return c;
    const double k = std::tan(M_PI * fc / fs);
    if (m % 2 == 1)
        c.push_back(section1(1 / (k + 1), -1 / (k + 1), (k - 1) / (k + 1)));
    const double k2 = k * k;
    for (int i = 1; i <= 2 * (m / 2) - 1; i += 2) {
        const double h = 2.0 * std::sin(i * M_PI / (2.0 * m)) * k;
        const double u = k2 + h + 1.0;
        c.push_back(section2(1 / u, -2 / u, 1 / u, (2 * k2 - 2) / u, (k2 + 1 - h) / u));
    }
    return c;
}

FilterCascade butterworthBandPass(double fl, double fh, int m, double fs)
{
    FilterCascade c;
    if (m <= 0)
        return c;
    const double kl = std::tan(M_PI * fl / fs);
    const double kh = std::tan(M_PI * fh / fs);
    const double bw = kh - kl;
    const double w = kh * kl;
    if (m % 2 == 1) {
        const double l = bw + w + 1;
        c.push_back(section2(bw / l, 0.0, -bw / l, 2 * (w - 1) / l, (w + 1 - bw) / l));
    }
    const double b2 = bw * bw;
    const double w2 = w * w;
    for (int i = 1; i <= 2 * (m / 2) - 1; i += 2) {
        const double s = 2.0 * std::sin(i * M_PI / (2.0 * m));
        const double t = s * bw;
        const double r = bw * s * w;
        const double u = t + r + w2 + 2 * w + b2 + 1;
        FilterSection f;
        f.order = 4;
        f.b[0] = b2 / u;
        f.b[1] = 0.0;
        f.b[2] = -2 * b2 / u;
        f.b[3] = 0.0;
        f.b[4] = b2 / u;
        f.a[0] = 1.0;
        f.a[1] = (2 * r + 4 * w2 - 2 * t - 4) / u;
        f.a[2] = (6 - 2 * (2 * w + b2) + 6 * w2) / u;
        f.a[3] = (4 * w2 + 2 * t - 4 - 2 * r) / u;
        f.a[4] = (w2 + 2 * w + b2 + 1 - t - r) / u;
        c.push_back(f);
    }
    return c;
}

namespace {

// History of one section; every section is run as a 4th-order one (the
// unused coefficients are 0, which adds exact zeros).
struct State {
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0;
    double x1 = 0, x2 = 0, x3 = 0, x4 = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0;
    State() = default;
    explicit State(const FilterSection& s)
        : b0(s.b[0]), b1(s.b[1]), b2(s.b[2]), b3(s.b[3]), b4(s.b[4]), a1(s.a[1]), a2(s.a[2]),
          a3(s.a[3]), a4(s.a[4])
    {
        // Coefficients beyond the section's order are not part of it.
        for (int k = s.order + 1; k <= 4; ++k) {
            double* bs[5] = {&b0, &b1, &b2, &b3, &b4};
            double* as[5] = {nullptr, &a1, &a2, &a3, &a4};
            *bs[k] = 0.0;
            *as[k] = 0.0;
        }
    }
    inline double step(double x0)
    {
        // The terms that do not depend on the previous output come first, so
        // the recursion's critical path is one multiply and one subtract.
        const double t = (b4 * x4 + b3 * x3) + (b2 * x2 + b1 * x1) - (a4 * y4 + a3 * y3) - a2 * y2;
        const double y0 = (t + b0 * x0) - a1 * y1;
        x4 = x3;
        x3 = x2;
        x2 = x1;
        x1 = x0;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y0;
        return y0;
    }
};

}  // namespace

void runSection(std::vector<double>& buffer, int n, const double* b, const double* a, int order)
{
    if (n <= 0 || order <= 0 || order > 4 || static_cast<std::size_t>(n) > buffer.size())
        return;
    FilterSection s;
    s.order = order;
    for (int k = 0; k <= order; ++k) {
        s.b[k] = b[k];
        s.a[k] = a[k];
    }
    runSection(buffer.data(), static_cast<std::size_t>(n), s);
}

void runSection(double* x, std::size_t n, const FilterSection& s)
{
    if (s.order <= 0)
        return;
    State st(s);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = st.step(x[i]);
}

void runCascade(double* x, std::size_t n, const FilterCascade& cascade)
{
    if (cascade.empty())
        return;
    std::vector<State> states;
    states.reserve(cascade.size());
    for (const auto& s : cascade)
        if (s.order > 0)
            states.emplace_back(s);
    const std::size_t count = states.size();
    if (count == 1) {
        State st = states[0];
        for (std::size_t i = 0; i < n; ++i)
            x[i] = st.step(x[i]);
        return;
    }
    if (count == 2) {
        State s0 = states[0], s1 = states[1];
        for (std::size_t i = 0; i < n; ++i)
            x[i] = s1.step(s0.step(x[i]));
        return;
    }
    // Blocks keep the values in cache while several sections work on them.
    constexpr std::size_t Block = 512;
    State* st = states.data();
    for (std::size_t start = 0; start < n; start += Block) {
        const std::size_t end = std::min(n, start + Block);
        std::size_t k = 0;
        for (; k + 2 <= count; k += 2) {
            State a = st[k], b = st[k + 1];
            for (std::size_t i = start; i < end; ++i)
                x[i] = b.step(a.step(x[i]));
            st[k] = a;
            st[k + 1] = b;
        }
        for (; k < count; ++k) {
            State a = st[k];
            for (std::size_t i = start; i < end; ++i)
                x[i] = a.step(x[i]);
            st[k] = a;
        }
    }
}

namespace {

// Four lanes of doubles. On a plain x86-64 build each operation is two SSE2
// instructions (two independent recursions in flight); where the processor
// has AVX the same code runs as one 256-bit instruction. Both do the same
// IEEE double operations lane by lane (no fused multiply-add), so the
// results are identical on every machine.
typedef double Lanes4 __attribute__((vector_size(32), aligned(32)));

// History frames kept in front of each block: the section's last inputs.
constexpr std::size_t Halo = 4;

struct alignas(32) LaneSection {
    int order = 0;
    bool zeroOdd = false;   // b[1] = b[3] = 0 in every lane (band-pass sections)
    Lanes4 b[5] = {};
    Lanes4 a[5] = {};
    Lanes4 x[Halo] = {};    // x[n-4] .. x[n-1]
    Lanes4 y[4] = {};       // y[n-1] .. y[n-4]
};

// One section over a block: in[-4 .. -1] hold its previous inputs. The terms
// that do not depend on the previous output come first, so the recursion's
// critical path is one multiply and one subtract.
template <int Order, bool ZeroOdd>
inline __attribute__((always_inline)) void sectionPass(LaneSection& s, const Lanes4* in, Lanes4* out,
                                                        std::size_t len)
{
    const Lanes4 b0 = s.b[0], b1 = s.b[1], b2 = s.b[2], b3 = s.b[3], b4 = s.b[4];
    const Lanes4 a1 = s.a[1], a2 = s.a[2], a3 = s.a[3], a4 = s.a[4];
    Lanes4 y1 = s.y[0], y2 = s.y[1], y3 = s.y[2], y4 = s.y[3];
    for (std::size_t i = 0; i < len; ++i) {
        // The history lies in front of the block: negative offsets from the
        // current frame (never an unsigned index wrapped around).
        const Lanes4* x = in + i;
        Lanes4 t;
        if constexpr (Order == 4 && ZeroOdd)
            t = (b4 * x[-4] + b2 * x[-2]) - (a4 * y4 + a3 * y3) - a2 * y2;
        else if constexpr (Order == 4)
            t = (b4 * x[-4] + b3 * x[-3]) + (b2 * x[-2] + b1 * x[-1]) - (a4 * y4 + a3 * y3) -
                a2 * y2;
        else if constexpr (Order == 2)
            t = (b2 * x[-2] + b1 * x[-1]) - a2 * y2;
        else
            t = b1 * x[-1];
        const Lanes4 y0 = (t + b0 * x[0]) - a1 * y1;
        out[i] = y0;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y0;
    }
    s.y[0] = y1;
    s.y[1] = y2;
    s.y[2] = y3;
    s.y[3] = y4;
}

// Two consecutive sections of the same kind in one pass: the second takes
// the first's outputs as they are made (its input history is the first
// section's output history), so the two recursions run side by side.
template <int Order, bool ZeroOdd>
inline __attribute__((always_inline)) void sectionPairPass(LaneSection& s, LaneSection& r, const Lanes4* in,
                                                            Lanes4* out, std::size_t len)
{
    const Lanes4 b0 = s.b[0], b1 = s.b[1], b2 = s.b[2], b3 = s.b[3], b4 = s.b[4];
    const Lanes4 a1 = s.a[1], a2 = s.a[2], a3 = s.a[3], a4 = s.a[4];
    const Lanes4 c0 = r.b[0], c1 = r.b[1], c2 = r.b[2], c3 = r.b[3], c4 = r.b[4];
    const Lanes4 d1 = r.a[1], d2 = r.a[2], d3 = r.a[3], d4 = r.a[4];
    Lanes4 u1 = s.y[0], u2 = s.y[1], u3 = s.y[2], u4 = s.y[3];
    Lanes4 v1 = r.y[0], v2 = r.y[1], v3 = r.y[2], v4 = r.y[3];
    for (std::size_t i = 0; i < len; ++i) {
        const Lanes4* x = in + i;
        Lanes4 t, q;
        if constexpr (Order == 4 && ZeroOdd) {
            t = (b4 * x[-4] + b2 * x[-2]) - (a4 * u4 + a3 * u3) - a2 * u2;
            q = (c4 * u4 + c2 * u2) - (d4 * v4 + d3 * v3) - d2 * v2;
        } else if constexpr (Order == 4) {
            t = (b4 * x[-4] + b3 * x[-3]) + (b2 * x[-2] + b1 * x[-1]) - (a4 * u4 + a3 * u3) -
                a2 * u2;
            q = (c4 * u4 + c3 * u3) + (c2 * u2 + c1 * u1) - (d4 * v4 + d3 * v3) - d2 * v2;
        } else if constexpr (Order == 2) {
            t = (b2 * x[-2] + b1 * x[-1]) - a2 * u2;
            q = (c2 * u2 + c1 * u1) - d2 * v2;
        } else {
            t = b1 * x[-1];
            q = c1 * u1;
        }
        const Lanes4 u0 = (t + b0 * x[0]) - a1 * u1;
        const Lanes4 v0 = (q + c0 * u0) - d1 * v1;
        out[i] = v0;
        u4 = u3;
        u3 = u2;
        u2 = u1;
        u1 = u0;
        v4 = v3;
        v3 = v2;
        v2 = v1;
        v1 = v0;
    }
    s.y[0] = u1;
    s.y[1] = u2;
    s.y[2] = u3;
    s.y[3] = u4;
    r.y[0] = v1;
    r.y[1] = v2;
    r.y[2] = v3;
    r.y[3] = v4;
}

}  // namespace

struct CascadeLanes::Impl {
    std::vector<LaneSection> sections;
    // Two blocks with history in front; sections alternate between them.
    alignas(32) Lanes4 ping[Halo + MaxFrames];
    alignas(32) Lanes4 pong[Halo + MaxFrames];
};

namespace {

// Runs every section over the block at cur + Halo; the last pass writes to
// `last` (or to the other block when it is null). Returns the result. Inlined
// into the two entry points below, each compiled for its instruction set.
// Pairs of sections help where a lane vector is one register (AVX); with
// SSE2 each vector is already two independent registers, and a pair's state
// would no longer fit in the sixteen registers.
inline __attribute__((always_inline)) const Lanes4* runSectionsImpl(std::vector<LaneSection>& sections,
                                                                     Lanes4* cur, Lanes4* next, Lanes4* last,
                                                                     std::size_t len, bool pairs)
{
    for (std::size_t k = 0; k < sections.size();) {
        LaneSection& s = sections[k];
        for (std::size_t h = 0; h < Halo; ++h)
            cur[h] = s.x[h];
        const Lanes4* in = cur + Halo;
        // Sections of the same kind go in pairs; the pairing is the same for
        // every block, so the second of a pair needs no input history.
        const bool pair = pairs && k + 1 < sections.size() && sections[k + 1].order == s.order &&
                          sections[k + 1].zeroOdd == s.zeroOdd;
        const bool final = k + (pair ? 2 : 1) == sections.size();
        Lanes4* out = final && last ? last : next + Halo;
        if (pair) {
            LaneSection& r = sections[k + 1];
            if (s.order == 4 && s.zeroOdd)
                sectionPairPass<4, true>(s, r, in, out, len);
            else if (s.order == 4)
                sectionPairPass<4, false>(s, r, in, out, len);
            else if (s.order == 2)
                sectionPairPass<2, false>(s, r, in, out, len);
            else
                sectionPairPass<1, false>(s, r, in, out, len);
        } else if (s.order == 4 && s.zeroOdd) {
            sectionPass<4, true>(s, in, out, len);
        } else if (s.order == 4) {
            sectionPass<4, false>(s, in, out, len);
        } else if (s.order == 2) {
            sectionPass<2, false>(s, in, out, len);
        } else {
            sectionPass<1, false>(s, in, out, len);
        }
        // The last inputs (from the history when the block is short).
        for (std::size_t h = 0; h < Halo; ++h)
            s.x[h] = cur[len + h];
        std::swap(cur, next);
        k += pair ? 2 : 1;
        if (final)
            return out;
    }
    return cur + Halo;
}

const Lanes4* runSectionsDefault(std::vector<LaneSection>& sections, Lanes4* cur, Lanes4* next, Lanes4* last,
                                 std::size_t len)
{
    return runSectionsImpl(sections, cur, next, last, len, false);
}

__attribute__((target("avx"))) const Lanes4* runSectionsAvx(std::vector<LaneSection>& sections, Lanes4* cur,
                                                            Lanes4* next, Lanes4* last, std::size_t len)
{
    return runSectionsImpl(sections, cur, next, last, len, true);
}

const bool HasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

}  // namespace

CascadeLanes::CascadeLanes() = default;

CascadeLanes::CascadeLanes(const FilterCascade* cascades, std::size_t count) : impl_(new Impl)
{
    if (count == 0)
        return;
    count = std::min(count, Lanes);
    for (std::size_t s = 0; s < cascades[0].size(); ++s) {
        const int order = cascades[0][s].order;
        if (order <= 0)
            continue;
        LaneSection ls;
        ls.order = order;
        ls.zeroOdd = order == 4;
        for (std::size_t l = 0; l < Lanes; ++l) {
            const FilterSection& f = cascades[l < count ? l : 0][s];
            for (int j = 0; j <= 4; ++j) {
                ls.b[j][l] = j <= order ? f.b[j] : 0.0;
                ls.a[j][l] = j <= order ? f.a[j] : 0.0;
            }
            ls.zeroOdd = ls.zeroOdd && ls.b[1][l] == 0.0 && ls.b[3][l] == 0.0;
        }
        impl_->sections.push_back(ls);
    }
}

CascadeLanes::~CascadeLanes() { delete impl_; }

CascadeLanes::CascadeLanes(CascadeLanes&& o) noexcept : impl_(o.impl_) { o.impl_ = nullptr; }

CascadeLanes& CascadeLanes::operator=(CascadeLanes&& o) noexcept
{
    std::swap(impl_, o.impl_);
    return *this;
}

void CascadeLanes::run(double* frames, std::size_t count)
{
    if (!impl_ || impl_->sections.empty() || count == 0)
        return;
    count = std::min(count, MaxFrames);
    Lanes4* cur = impl_->ping;
    Lanes4* next = impl_->pong;
    std::memcpy(static_cast<void*>(cur + Halo), frames, count * sizeof(Lanes4));
    // The last section writes straight into an aligned caller's block.
    Lanes4* direct = reinterpret_cast<std::uintptr_t>(frames) % alignof(Lanes4) == 0
                         ? reinterpret_cast<Lanes4*>(frames)
                         : nullptr;
    const Lanes4* result = HasAvx ? runSectionsAvx(impl_->sections, cur, next, direct, count)
                                  : runSectionsDefault(impl_->sections, cur, next, direct, count);
    if (result != direct)
        std::memcpy(frames, static_cast<const void*>(result), count * sizeof(Lanes4));
}

bool sameLayout(const FilterCascade& a, const FilterCascade& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].order != b[i].order)
            return false;
    return true;
}

void runCascades(double* const* buffers, const FilterCascade* cascades, std::size_t count, std::size_t n)
{
    constexpr std::size_t L = CascadeLanes::Lanes, B = CascadeLanes::MaxFrames;
    alignas(32) double block[L * B];
    std::size_t i = 0;
    while (i < count) {
        std::size_t k = 1;
        while (k < L && i + k < count && sameLayout(cascades[i], cascades[i + k]))
            ++k;
        if (k == 1) {
            runCascade(buffers[i], n, cascades[i]);
            ++i;
            continue;
        }
        CascadeLanes lanes(cascades + i, k);
        std::fill(block, block + L * B, 0.0);
        for (std::size_t from = 0; from < n; from += B) {
            const std::size_t len = std::min(B, n - from);
            for (std::size_t l = 0; l < k; ++l)
                for (std::size_t j = 0; j < len; ++j)
                    block[L * j + l] = buffers[i + l][from + j];
            lanes.run(block, len);
            for (std::size_t l = 0; l < k; ++l)
                for (std::size_t j = 0; j < len; ++j)
                    buffers[i + l][from + j] = block[L * j + l];
        }
        i += k;
    }
}

}  // namespace pv::dsp
