#pragma once

#include "core/VirenFluxProcessor.h"
#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"
#include "support/TestConstants.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A sound set up by parameter id (plain values, choices by index) and modulation rows, loaded into
// the built .vst3 and rendered in segments, with host parameter changes between segments.
namespace vf::test
{
/** One parameter by id and plain value (a choice by its index, a switch as 0 or 1). */
using Setting = std::pair<const char*, float>;

/** The settings of base followed by more (a later one of the same id wins). */
inline std::vector<Setting> with(std::vector<Setting> base, const std::vector<Setting>& more)
{
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

/** One modulation row: source name, destination id, bipolar, amount -100..100. */
struct ModRowSetting
{
    const char* source;
    const char* destination;
    bool bipolar;
    float amount;
};

inline juce::RangedAudioParameter& parameterById(VirenFluxProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter(id);
    if (p == nullptr)
        throw std::runtime_error(("no parameter " + id).toStdString());
    return *p;
}

/** The host state of a sound: the defaults, these settings, these rows. */
inline juce::MemoryBlock soundState(const std::vector<Setting>& settings, const std::vector<ModRowSetting>& rows = {})
{
    VirenFluxProcessor processor;
    for (const auto& [id, plain] : settings)
    {
        auto& p = parameterById(processor, id);
        p.setValueNotifyingHost(p.convertTo0to1(plain));
    }
    for (size_t r = 0; r < rows.size(); ++r)
    {
        processor.extraState.mod[r] = {rows[r].source, rows[r].destination, rows[r].bipolar, 0.0f, true};
        auto& amount = parameterById(processor, juce::String::formatted("mod%02d_amt", (int) r + 1));
        amount.setValueNotifyingHost(amount.convertTo0to1(rows[r].amount));
    }
    return vf::harness::hostStateOf(processor);
}

/** A hosted instance holding a sound; renders continue from where the last one stopped. */
class HostedSound
{
public:
    static constexpr double rate = fs;

    HostedSound(const std::vector<Setting>& settings, const std::vector<ModRowSetting>& rows = {}, int blockSize = 256)
    {
        juce::String error;
        host = vf::harness::HostedPlugin::load(pluginBundle(), rate, blockSize, error);
        if (host == nullptr)
            throw std::runtime_error(("plug-in did not load: " + error).toStdString());
        host->restoreState(soundState(settings, rows));
    }

    /** Renders the notes (times in seconds from the start of this segment) for this long. */
    juce::AudioBuffer<float> render(const std::vector<vf::harness::NotePlan>& notes, double seconds)
    {
        return host->render(vf::harness::notesToSequence(notes), seconds);
    }

    /** Renders this long with no new notes (held notes keep sounding). */
    juce::AudioBuffer<float> hold(double seconds) { return host->render({}, seconds); }

    /** Sets a parameter by id to a plain value, as a host's automation would. */
    void set(const char* id, float plain)
    {
        auto& p = parameterById(names(), id);
        auto* hosted = host->findParameter(p.getName(100));
        if (hosted == nullptr)
            throw std::runtime_error(std::string("host does not see ") + id);
        hosted->setValueNotifyingHost(p.convertTo0to1(plain));
    }

    vf::harness::HostedPlugin& plugin() { return *host; }

private:
    /** An in-process instance that maps ids to the names and ranges the host sees. */
    static VirenFluxProcessor& names()
    {
        static VirenFluxProcessor processor;
        return processor;
    }

    std::unique_ptr<vf::harness::HostedPlugin> host;
};

/** Both channels of several renders, one after the other. */
inline juce::AudioBuffer<float> joined(const std::vector<juce::AudioBuffer<float>>& parts)
{
    int total = 0;
    for (const auto& part : parts)
        total += part.getNumSamples();
    juce::AudioBuffer<float> out(2, total);
    int at = 0;
    for (const auto& part : parts)
    {
        for (int c = 0; c < 2; ++c)
            out.copyFrom(c, at, part, c, 0, part.getNumSamples());
        at += part.getNumSamples();
    }
    return out;
}

inline double rmsOf(const juce::AudioBuffer<float>& audio, int channel, int start, int length)
{
    double sum = 0.0;
    const float* x = audio.getReadPointer(channel);
    for (int n = start; n < start + length; ++n)
        sum += (double) x[n] * x[n];
    return std::sqrt(sum / std::max(1, length));
}

/** The largest change from one sample to the next over [start, start + length), either channel. */
inline float largestStep(const juce::AudioBuffer<float>& audio, int start, int length)
{
    float largest = 0.0f;
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const float* x = audio.getReadPointer(c);
        for (int n = std::max(1, start); n < std::min(audio.getNumSamples(), start + length); ++n)
            largest = std::max(largest, std::abs(x[n] - x[n - 1]));
    }
    return largest;
}
} // namespace vf::test
