#pragma once

// Measuring helpers for the DSP tests: sine inputs and the amplitudes of known tones in an output.

#include "support/TestConstants.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace vf::test
{
inline double toDb(double gain)
{
    return 20.0 * std::log10(gain);
}

/** Amplitudes of the given tones (cycles per sample) in y[start..], fitted together by least
    squares, so a loud tone does not leak into the measurement of a quiet one. */
inline std::vector<double> toneAmplitudes(const std::vector<float>& y, size_t start, const std::vector<double>& freqs)
{
    const size_t m = 2 * freqs.size();
    std::vector<std::vector<double>> a(m, std::vector<double>(m + 1, 0.0));
    std::vector<double> basis(m);
    for (size_t n = start; n < y.size(); ++n)
    {
        for (size_t k = 0; k < freqs.size(); ++k)
        {
            const double w = twoPi * freqs[k] * static_cast<double>(n);
            basis[2 * k] = std::sin(w);
            basis[2 * k + 1] = std::cos(w);
        }
        for (size_t r = 0; r < m; ++r)
        {
            for (size_t c = 0; c < m; ++c)
                a[r][c] += basis[r] * basis[c];
            a[r][m] += basis[r] * y[n];
        }
    }
    // Gauss-Jordan on the normal equations (small and well conditioned for distinct tones).
    for (size_t p = 0; p < m; ++p)
    {
        size_t best = p;
        for (size_t r = p + 1; r < m; ++r)
            if (std::abs(a[r][p]) > std::abs(a[best][p]))
                best = r;
        std::swap(a[p], a[best]);
        for (size_t r = 0; r < m; ++r)
        {
            if (r == p)
                continue;
            const double f = a[r][p] / a[p][p];
            for (size_t c = p; c <= m; ++c)
                a[r][c] -= f * a[p][c];
        }
    }
    std::vector<double> amplitudes(freqs.size());
    for (size_t k = 0; k < freqs.size(); ++k)
    {
        const double s = a[2 * k][m] / a[2 * k][2 * k];
        const double c = a[2 * k + 1][m] / a[2 * k + 1][2 * k + 1];
        amplitudes[k] = std::hypot(s, c);
    }
    return amplitudes;
}

/** Gain at a frequency (cycles per sample) of a linear system given its impulse response. */
inline double impulseGain(const std::vector<float>& h, double freq)
{
    double re = 0.0, im = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        const double w = twoPi * freq * static_cast<double>(n);
        re += h[n] * std::cos(w);
        im -= h[n] * std::sin(w);
    }
    return std::hypot(re, im);
}

/** Average power of a noisy signal at a frequency (cycles per sample): Hann-windowed transforms
    of consecutive segments, averaged, so a random input gives a steady estimate. */
inline double bandPower(const std::vector<float>& y, double freq, size_t start = 0, size_t segment = 4096)
{
    double total = 0.0;
    int segments = 0;
    for (size_t first = start; first + segment <= y.size(); first += segment, ++segments)
    {
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < segment; ++n)
        {
            const double w = 0.5 - 0.5 * std::cos(twoPi * static_cast<double>(n) / static_cast<double>(segment));
            const double a = twoPi * freq * static_cast<double>(n);
            re += w * y[first + n] * std::cos(a);
            im += w * y[first + n] * std::sin(a);
        }
        total += re * re + im * im;
    }
    return segments > 0 ? total / segments : 0.0;
}

inline double toneAmplitude(const std::vector<float>& y, size_t start, double freq)
{
    return toneAmplitudes(y, start, {freq})[0];
}

/** Gain of a sample-by-sample process at a frequency (cycles per sample): a unit sine runs for
    `settle` samples, then the tone is measured over `measure` samples. */
inline double sineGain(const std::function<float(float)>& process, double freq, size_t settle = 8192,
                       size_t measure = 8192)
{
    std::vector<float> out(settle + measure);
    for (size_t n = 0; n < out.size(); ++n)
        out[n] = process(static_cast<float>(std::sin(twoPi * freq * static_cast<double>(n))));
    return toneAmplitude(out, settle, freq);
}
} // namespace vf::test
