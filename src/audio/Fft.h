#pragma once
// Radix-2 complex FFT with cached bit-reversal tables and three windows.
#include <cstdint>
#include <vector>

class CFFT {
public:
    CFFT();
    ~CFFT();
    CFFT(const CFFT&) = delete;
    CFFT& operator=(const CFFT&) = delete;

    static bool IsPowerOfTwo(int n);
    // Trailing zero bits of n (log2 for a power of two); -1 when n < 2.
    static int BitsNeeded(int n);
    static int ReverseBits(int index, int bits);
    int ReversedIndex(int index, int bits);

    // Forward (unscaled) or inverse (divided by n) transform; false with
    // nothing written unless n is a power of two. imagIn may be null.
    bool Transform(int n, bool inverse, const double* realIn, const double* imagIn, double* realOut,
                   double* imagOut);

    // 1 triangular, 2 Hamming, 3 Hann; any other kind leaves the values.
    static void ApplyWindow(int kind, int n, double* values);

private:
    void buildTables();
    // Table b (1..16) holds 2^b entries.
    std::vector<std::vector<std::int32_t>>* tables_ = nullptr;
};
