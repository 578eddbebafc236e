/*
 * Transforms a power-of-two block of complex samples in place. A bit-reversal permutation reorders
 * the input, then radix-2 butterfly stages of doubling length combine it. The sign of the twiddle
 * angle picks forward or inverse.
 */
#include "Fft.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace vfwt
{
void fft(std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();
    assert(n > 0 && (n & (n - 1)) == 0);

    // Counts j in bit-reversed order alongside i, and swapping only when i < j exchanges each pair
    // once; with n = 8, i = 1 gives j = 4.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }

    const double sign = inverse ? 1.0 : -1.0;
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const size_t half = length / 2;
        for (size_t k = 0; k < half; ++k)
        {
            // Twiddles from the angle directly, so rounding does not pile up along a stage.
            const double angle = sign * 2.0 * 3.14159265358979323846 * (double) k / (double) length;
            const std::complex<double> w(std::cos(angle), std::sin(angle));
            for (size_t start = 0; start < n; start += length)
            {
                const auto a = data[start + k];
                const auto b = data[start + k + half] * w;
                data[start + k] = a + b;
                data[start + k + half] = a - b;
            }
        }
    }
}
} // namespace vfwt
