/*
 * Frequency measurements for the effect tests, each built on a Hann-windowed DFT of one bin,
 * computed directly rather than with an FFT. measuredResponse sums the
 * output-times-conjugate-input cross term over half-overlapping segments and divides it by the
 * summed input power, giving a complex gain at one frequency. measuredGainDb and amplitudeAt
 * reduce that bin to a magnitude, and toDb turns a gain into decibels.
 */
#include "Spectrum.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace vf::test
{
namespace
{
std::vector<double> hannWindow(size_t length)
{
    std::vector<double> window(length);
    for (size_t i = 0; i < length; ++i)
        window[i] = 0.5 - 0.5 * std::cos(juce::MathConstants<double>::twoPi * double(i) / double(length));
    return window;
}

// The windowed DFT of one segment at one frequency, by phasor rotation.
std::complex<double> windowedBin(const float* x, const std::vector<double>& window, double frequency, double rate)
{
    const double w = juce::MathConstants<double>::twoPi * frequency / rate;
    // Rotating by e^{-jw} each sample replaces one sin and cos per sample with a complex multiply.
    const std::complex<double> rotation(std::cos(w), -std::sin(w));
    std::complex<double> phasor(1.0, 0.0);
    std::complex<double> sum;
    for (size_t i = 0; i < window.size(); ++i)
    {
        sum += phasor * (window[i] * x[i]);
        phasor *= rotation;
    }
    return sum;
}
} // namespace

std::complex<double> measuredResponse(const std::vector<float>& in, const std::vector<float>& out, double frequency,
                                      double rate, size_t segment)
{
    const auto window = hannWindow(segment);
    std::complex<double> cross;
    double power = 0.0;
    // Segments hop by half their length; e.g. 131072 samples at the default 65536 give starts 0,
    // 32768 and 65536. Inputs shorter than one segment give no segments and a zero response.
    for (size_t start = 0; start + segment <= in.size() && start + segment <= out.size(); start += segment / 2)
    {
        const auto x = windowedBin(in.data() + start, window, frequency, rate);
        const auto y = windowedBin(out.data() + start, window, frequency, rate);
        cross += y * std::conj(x);
        power += std::norm(x);
    }
    return power > 0.0 ? cross / power : std::complex<double>();
}

double measuredGainDb(const std::vector<float>& in, const std::vector<float>& out, double frequency, double rate)
{
    return toDb(std::abs(measuredResponse(in, out, frequency, rate)));
}

double amplitudeAt(const float* signal, size_t length, double frequency, double rate)
{
    // A Hann window halves a sinusoid's bin amplitude; a sine of amplitude a sums to a * N / 2.
    return std::abs(windowedBin(signal, hannWindow(length), frequency, rate)) * 4.0 / double(length);
}

double toDb(double gain)
{
    // The floor turns a zero gain into -600 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(gain, 1e-30));
}
} // namespace vf::test
