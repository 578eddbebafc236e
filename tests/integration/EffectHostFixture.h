#pragma once

#include "harness/PluginHarness.h"
#include "support/AudioChannels.h"
#include "support/ParameterTable.h"
#include "support/TestEnvironment.h"
#include "synth/FilterResponse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// What the delay and reverb tests share: a fresh hosted instance whose voices play a short burst of
// white noise straight into the effects, parameters set by plain value as a host sets them, and
// the measurements made on renders.
namespace vf::test
{
class EffectHostFixture : public ::testing::Test
{
protected:
    static constexpr double fs = 48000.0;
    // The burst starts a little after the render so that its onset is inside the audio.
    static constexpr double burstStart = 0.01;
    static constexpr size_t burstFirst = (size_t) (burstStart * fs);

    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::unique_ptr<vf::harness::HostedPlugin> host;
    std::map<std::string, ExpectedParameter> rows;

    void SetUp() override
    {
        for (auto& row : readExpectedParameters(VF_TEST_DATA_DIR "/parameters.tsv"))
            rows[row.id] = row;
    }

    /** A fresh instance playing a noise burst: no oscillator, no voice filter, a 1 ms attack and
        release on full sustain, the delay and the reverb off. */
    void freshBurst(double level = 50.0)
    {
        juce::String error;
        host = vf::harness::HostedPlugin::load(pluginBundle(), fs, 256, error);
        ASSERT_NE(host, nullptr) << error;
        for (const auto& [id, value] : std::vector<std::pair<std::string, std::string>>{{"fx_delay_on", "off"},
                                                                                        {"fx_reverb_on", "off"},
                                                                                        {"osca_on", "off"},
                                                                                        {"flt1_on", "off"},
                                                                                        {"noise_on", "on"},
                                                                                        {"noise_dest", "DIRECT"},
                                                                                        {"env1_attack", "0.001"},
                                                                                        {"env1_sustain", "100"},
                                                                                        {"env1_release", "0.001"}})
            set(id, value);
        set("noise_level", std::to_string(level));
    }

    /** Sets a parameter by id to a plain value (a choice by its text, a switch by on or off). */
    void set(const std::string& id, const std::string& plain)
    {
        const auto found = rows.find(id);
        ASSERT_NE(found, rows.end()) << id;
        auto* p = host->findParameter(found->second.name);
        ASSERT_NE(p, nullptr) << found->second.name;
        const double normalised = normalisedValue(found->second, plain);
        ASSERT_GE(normalised, 0.0) << id << " " << plain;
        p->setValueNotifyingHost((float) normalised);
    }

    void set(const std::string& id, double plain) { set(id, std::to_string(plain)); }

    Channels render(const juce::MidiMessageSequence& sequence, double seconds)
    {
        return stereoChannels(host->render(sequence, seconds));
    }

    /** One burst of the given length from `burstStart`, rendered for `seconds`. */
    Channels playBurst(double seconds, double length = 0.01)
    {
        return render(vf::harness::notesToSequence({{60, burstStart, length, 127}}), seconds);
    }

    /** The burst with both effects off, rendered once per burst length and kept in `dry`: no
        delay or reverb setting changes it. */
    const Channels& dryBurst(double seconds, double length = 0.01)
    {
        if (dryLength != length || dry.empty() || dry[0].size() < (size_t) std::llround(seconds * fs))
        {
            freshBurst();
            dry = playBurst(seconds, length);
            dryLength = length;
        }
        return dry;
    }

    Channels dry;

private:
    double dryLength = -1.0;
};

/** a - b, channel by channel: what an effect added to the same dry render. */
inline Channels difference(const Channels& a, const Channels& b)
{
    Channels out(a.size());
    for (size_t ch = 0; ch < a.size(); ++ch)
    {
        out[ch].resize(a[ch].size());
        for (size_t n = 0; n < a[ch].size(); ++n)
            out[ch][n] = a[ch][n] - b[ch][n];
    }
    return out;
}

/** The gain of y against x moved by `lag`, over x's samples first..last: the least-squares
    factor that best maps x onto y there. */
inline double gainAt(const std::vector<float>& y, const std::vector<float>& x, double lag, size_t first, size_t last)
{
    const auto whole = (size_t) std::floor(lag);
    const double t = lag - (double) whole;
    double xy = 0.0, xx = 0.0;
    for (size_t n = first; n < last && n + whole + 1 < y.size(); ++n)
    {
        const double shifted = (1.0 - t) * y[n + whole] + t * y[n + whole + 1];
        xy += shifted * x[n];
        xx += (double) x[n] * x[n];
    }
    return xx > 0.0 ? xy / xx : 0.0;
}

/** The lag near `expected` (within `range` samples) at which y carries x: the best whole lag,
    refined between it and its better neighbour by their gains, as a linearly interpolated
    read shares a sample between two whole lags. */
inline double lagNear(const std::vector<float>& y, const std::vector<float>& x, double expected, int range,
                      size_t first, size_t last)
{
    const int centre = (int) std::lround(expected);
    std::vector<double> r((size_t) (2 * range + 1));
    for (int k = -range; k <= range; ++k)
        r[(size_t) (k + range)] = gainAt(y, x, std::max(0, centre + k), first, last);
    const auto best = (size_t) (std::max_element(r.begin() + 1, r.end() - 1) - r.begin());
    const double before = std::max(0.0, r[best - 1]), after = std::max(0.0, r[best + 1]);
    const double lag = (double) centre + (double) best - range;
    return after >= before ? lag + after / (r[best] + after) : lag - before / (r[best] + before);
}

/** Energy of y over [first, last). */
inline double energy(const std::vector<float>& y, size_t first, size_t last)
{
    double sum = 0.0;
    for (size_t n = first; n < std::min(last, y.size()); ++n)
        sum += (double) y[n] * y[n];
    return sum;
}

inline double dbOf(double powerRatio)
{
    return 10.0 * std::log10(powerRatio + 1e-30);
}

/** Average power of a noisy y[first, last) around hz: Hann-windowed segments averaged, at
    frequencies spread 10 % either side. */
inline double bandEnergy(const std::vector<float>& y, size_t first, size_t last, double hz, double rate)
{
    const std::vector<float> part(y.begin() + (std::ptrdiff_t) first,
                                  y.begin() + (std::ptrdiff_t) std::min(y.size(), last));
    double sum = 0.0;
    for (int k = -5; k <= 5; ++k)
        sum += bandPower(part, hz * (1.0 + 0.02 * k) / rate, 0, 2048);
    return sum;
}
} // namespace vf::test
