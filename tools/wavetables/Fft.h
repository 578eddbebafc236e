#pragma once

#include <complex>
#include <vector>

namespace vfwt
{
/** In-place radix-2 FFT of a power-of-two length. The inverse is not scaled: a forward and an
    inverse transform multiply the data by its length. */
void fft(std::vector<std::complex<double>>& data, bool inverse);
} // namespace vfwt
