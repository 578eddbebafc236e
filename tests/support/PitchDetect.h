#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace vf::test
{
/** The fundamental of a periodic signal from its autocorrelation: the shortest lag whose peak
    comes close to the highest one, refined by a parabola through its neighbours. Reads
    `length` samples from `start` plus up to 2001 more. */
inline double pitchOf(const std::vector<float>& y, size_t start, size_t length, double sampleRate)
{
    const int minLag = 20, maxLag = 2000;
    std::vector<double> r((size_t) maxLag + 2, 0.0);
    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0, e0 = 0.0, e1 = 0.0;
        for (size_t n = start; n < start + length; ++n)
        {
            sum += (double) y[n] * y[n + (size_t) lag];
            e0 += (double) y[n] * y[n];
            e1 += (double) y[n + (size_t) lag] * y[n + (size_t) lag];
        }
        r[(size_t) lag] = sum / std::sqrt(e0 * e1 + 1e-30);
    }
    const double best = *std::max_element(r.begin() + minLag, r.end() - 1);
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
        if (b >= a && b >= c && b > 0.97 * best)
            return sampleRate / (lag + 0.5 * (a - c) / (a - 2.0 * b + c));
    }
    return 0.0;
}
} // namespace vf::test
