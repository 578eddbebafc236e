#pragma once

#include "fx/Biquad.h"

#include <cstdint>
#include <vector>

namespace vf::synth
{
/** What the rack hands the reverb every control block. */
struct ReverbSettings
{
    float size = 0.5f;    // 0..1
    float decay = 2.0f;   // seconds
    float damping = 0.4f; // 0..1
    float preDelayMs = 10.0f;
};

/** One reverb output sample pair. */
struct StereoSample
{
    double left = 0.0;
    double right = 0.0;
};

/** The reverb of the last slot. It carries its input path (high-pass and pre-delay ring), which
    the rack runs itself. For now the network is silent: the slot adds nothing until it arrives. */
class FdnReverb
{
public:
    /** Sizes everything for the rate; the rack completes the preparation (input path, settings). */
    void prepare(double rate);
    void setParameters(const ReverbSettings& newSettings) noexcept;
    /** One pre-delayed mono sample in, one stereo sample out. */
    StereoSample processSample(double x) noexcept;
    /** Clears everything that carries sound, the input path included. */
    void reset() noexcept;

    double sampleRate = 48000.0;
    Biquad inputHighPass;
    std::vector<float> preDelayRing;
    int32_t preDelayMask = 0;
    int32_t preDelayWrite = 0;
    int32_t preDelaySamples = 0;
    ReverbSettings settings;
};
} // namespace vf::synth
