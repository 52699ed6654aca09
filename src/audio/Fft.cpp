/*
 * Computes discrete Fourier transforms of power-of-two length with radix-2 butterflies. Transform
 * copies the input into bit-reversed order, then combines blocks of 2, 4, 8 and so on in place in
 * the output arrays. The bit-reversal tables are built with the object and reused by its
 * transforms. Windowing keeps no state and works directly on the caller's values.
 */
#include "audio/Fft.h"

#include <cmath>

CFFT::CFFT() { buildTables(); }

CFFT::~CFFT() { delete tables_; }

void CFFT::buildTables()
{
    delete tables_;
    tables_ = new std::vector<std::vector<std::int32_t>>(17);
    for (int b = 1; b <= 16; ++b) {
        auto& t = (*tables_)[b];
        t.resize(static_cast<std::size_t>(1) << b);
        for (int j = 0; j < (1 << b); ++j)
            t[j] = ReverseBits(j, b);
    }
}

bool CFFT::IsPowerOfTwo(int n) { return n > 1 && (n & (n - 1)) == 0; }

int CFFT::BitsNeeded(int n)
{
    if (n < 2)
        return -1;
    int bits = 0;
    while (((n >> bits) & 1) == 0)
        ++bits;
    return bits;
}

// Moves the lowest bit of index onto the end of r in each round: index 6 (110) with 3 bits takes r
// through 0, 1 and 3, so the result is 3 (011).
int CFFT::ReverseBits(int index, int bits)
{
    int r = 0;
    for (int i = 0; i < bits; ++i) {
        r = (r << 1) | (index & 1);
        index >>= 1;
    }
    return r;
}

int CFFT::ReversedIndex(int index, int bits)
{
    // Lengths above 65536 have no table, so their indices are reversed bit by bit on each call.
    if (bits >= 1 && bits <= 16) {
        if (!tables_)
            buildTables();
        return (*tables_)[bits][index & ((1 << bits) - 1)];
    }
    return ReverseBits(index, bits);
}

bool CFFT::Transform(int n, bool inverse, const double* realIn, const double* imagIn, double* realOut,
                     double* imagOut)
{
    if (!IsPowerOfTwo(n) || !realIn || !realOut || !imagOut)
        return false;
    if (!tables_)
        buildTables();
    const int bits = BitsNeeded(n);
    // Input and output must be different arrays: the samples are scattered to reversed positions,
    // and writing over the input would destroy values not yet read.
    for (int i = 0; i < n; ++i) {
        const int j = ReversedIndex(i, bits);
        realOut[j] = realIn[i];
        imagOut[j] = imagIn ? imagIn[i] : 0.0;
    }
    const double angleSign = inverse ? 1.0 : -1.0;
    for (int size = 2; size <= n; size <<= 1) {
        const double delta = angleSign * 2.0 * M_PI / size;
        // Trigonometric recurrence from the cosines and sines of one and two steps.
        const double sm2 = std::sin(2 * delta), sm1 = std::sin(delta);
        const double cm2 = std::cos(2 * delta), cm1 = std::cos(delta);
        const double w = 2 * cm1;
        const int half = size / 2;
        for (int start = 0; start < n; start += size) {
            // The recurrence starts two steps back, so its first round gives ar0 = 1 and ai0 = 0,
            // and the next one the cosine and sine of delta. Starting afresh for each block keeps
            // rounding errors from adding up across blocks.
            double ar2 = cm2, ar1 = cm1, ai2 = -sm2, ai1 = -sm1;
            for (int j = start, k = 0; k < half; ++j, ++k) {
                const double ar0 = w * ar1 - ar2;
                ar2 = ar1;
                ar1 = ar0;
                const double ai0 = w * ai1 - ai2;
                ai2 = ai1;
                ai1 = ai0;
                const int m = j + half;
                const double tr = ar0 * realOut[m] - ai0 * imagOut[m];
                const double ti = ar0 * imagOut[m] + ai0 * realOut[m];
                realOut[m] = realOut[j] - tr;
                imagOut[m] = imagOut[j] - ti;
                realOut[j] += tr;
                imagOut[j] += ti;
            }
        }
    }
    if (inverse) {
        for (int i = 0; i < n; ++i) {
            realOut[i] /= n;
            imagOut[i] /= n;
        }
    }
    return true;
}

void CFFT::ApplyWindow(int kind, int n, double* values)
{
    if (n <= 0 || !values)
        return;
    switch (kind) {
    case 1: {
        const int h = n / 2;
        if (h == 0)
            return;
        // For n = 8 the factors are 0, 0.25, 0.5, 0.75, 1, 0.75, 0.5 and 0.25.
        for (int i = 0; i < h; ++i) {
            values[i] *= static_cast<double>(i) / h;
            if (h + i < n)
                values[h + i] *= 1.0 - static_cast<double>(i) / h;
        }
        break;
    }
    case 2:
        if (n < 2)
            return;
        for (int i = 0; i < n; ++i)
            values[i] *= 0.54 - 0.46 * std::cos(2 * M_PI * i / (n - 1));
        break;
    case 3:
        if (n < 2)
            return;
        for (int i = 0; i < n; ++i)
            values[i] *= 0.5 - 0.5 * std::cos(2 * M_PI * i / (n - 1));
        break;
    default:
        break;
    }
}
