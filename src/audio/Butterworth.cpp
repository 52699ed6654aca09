#include "audio/Butterworth.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    if (v > 4096.0)
        return 4096;
    if (v < -4096.0)
        return -4096;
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

// Two lanes of doubles held in one vector register, so the recursions'
// state stays in registers.
typedef double Lanes2 __attribute__((vector_size(16)));

// K (a multiple of 2) buffers through sections of the same order, the
// recursions side by side in vector lanes. Each lane does exactly the
// arithmetic of State::step (products of zero coefficients are exact zeros).
template <int K, int Order, bool ZeroOdd = false>
void runLanes(double* const* x, const FilterSection* const* sec, std::size_t n)
{
    constexpr int V = K / 2;
    Lanes2 b[5][V], a[5][V], xs[5][V], ys[5][V];
    for (int v = 0; v < V; ++v)
        for (int j = 0; j <= 4; ++j) {
            for (int l = 0; l < 2; ++l) {
                const FilterSection* f = sec[2 * v + l];
                b[j][v][l] = j <= f->order ? f->b[j] : 0.0;
                a[j][v][l] = j <= f->order ? f->a[j] : 0.0;
                xs[j][v][l] = 0.0;
                ys[j][v][l] = 0.0;
            }
        }
    for (std::size_t i = 0; i < n; ++i) {
        for (int v = 0; v < V; ++v) {
            Lanes2 x0 = {x[2 * v][i], x[2 * v + 1][i]};
            Lanes2 t;
            if constexpr (Order == 4 && ZeroOdd)
                t = (b[4][v] * xs[4][v] + 0.0) + (b[2][v] * xs[2][v] + 0.0) - (a[4][v] * ys[4][v] + a[3][v] * ys[3][v]) -
                    a[2][v] * ys[2][v];
            else if constexpr (Order == 4)
                t = (b[4][v] * xs[4][v] + b[3][v] * xs[3][v]) + (b[2][v] * xs[2][v] + b[1][v] * xs[1][v]) -
                    (a[4][v] * ys[4][v] + a[3][v] * ys[3][v]) - a[2][v] * ys[2][v];
            else
                t = (b[2][v] * xs[2][v] + b[1][v] * xs[1][v]) - a[2][v] * ys[2][v];
            const Lanes2 y0 = (t + b[0][v] * x0) - a[1][v] * ys[1][v];
            if constexpr (Order == 4) {
                xs[4][v] = xs[3][v];
                xs[3][v] = xs[2][v];
                ys[4][v] = ys[3][v];
                ys[3][v] = ys[2][v];
            }
            xs[2][v] = xs[1][v];
            xs[1][v] = x0;
            ys[2][v] = ys[1][v];
            ys[1][v] = y0;
            x[2 * v][i] = y0[0];
            x[2 * v + 1][i] = y0[1];
        }
    }
}

template <int K>
void runGroup(double* const* x, const FilterCascade* c, std::size_t n)
{
    const std::size_t sections = c[0].size();
    for (std::size_t s = 0; s < sections; ++s) {
        const FilterSection* sec[K];
        for (int k = 0; k < K; ++k)
            sec[k] = &c[k][s];
        bool zeroOdd = true;
        for (int k = 0; k < K; ++k)
            zeroOdd = zeroOdd && sec[k]->b[1] == 0.0 && sec[k]->b[3] == 0.0;
        if (sec[0]->order == 4 && zeroOdd)
            runLanes<K, 4, true>(x, sec, n);
        else if (sec[0]->order == 4)
            runLanes<K, 4>(x, sec, n);
        else
            runLanes<K, 2>(x, sec, n);
    }
}

bool sameLayout(const FilterCascade& a, const FilterCascade& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].order != b[i].order || a[i].order <= 0)
            return false;
    return true;
}

}  // namespace

void runCascades(double* const* buffers, const FilterCascade* cascades, std::size_t count, std::size_t n)
{
    std::size_t i = 0;
    while (i < count) {
        std::size_t k = 1;
        // Pairs: two lanes fill one vector register; more lanes would no
        // longer keep the state in registers.
        if (i + 1 < count && sameLayout(cascades[i], cascades[i + 1])) {
            runGroup<2>(buffers + i, cascades + i, n);
            k = 2;
        } else {
            runCascade(buffers[i], n, cascades[i]);
        }
        i += k;
    }
}

}  // namespace pv::dsp
