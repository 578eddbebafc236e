#pragma once

#include <complex>
#include <vector>

namespace vf::test
{
/** The transfer function from `in` to `out` at one frequency, estimated from their cross
    spectrum over Hann-windowed, half-overlapping segments (noise in, spectrum ratio). */
std::complex<double> measuredResponse(const std::vector<float>& in, const std::vector<float>& out, double frequency,
                                      double rate, size_t segment = 65536);

/** The measured gain in dB. */
double measuredGainDb(const std::vector<float>& in, const std::vector<float>& out, double frequency, double rate);

/** The amplitude of one frequency in a signal (single-bin DFT with a Hann window). */
double amplitudeAt(const float* signal, size_t length, double frequency, double rate);

double toDb(double gain);
} // namespace vf::test
