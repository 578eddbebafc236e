#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace vf::test
{
/** A bus layout a host may offer, and whether the instrument takes it: stereo output, no input. */
struct BusLayoutCase
{
    juce::AudioChannelSet input, output;
    bool accepted;
};

inline std::vector<BusLayoutCase> busLayoutCases()
{
    using Set = juce::AudioChannelSet;
    return {
        {Set::disabled(), Set::stereo(), true},
        {Set::disabled(), Set::mono(), false},
        {Set::disabled(), Set::create5point1(), false},
        {Set::stereo(), Set::stereo(), false},
        {Set::mono(), Set::stereo(), false},
    };
}

/** The case as a layout: an output bus, and an input bus unless the input is disabled. */
inline juce::AudioProcessor::BusesLayout layoutOf(const BusLayoutCase& c)
{
    juce::AudioProcessor::BusesLayout layout;
    if (!c.input.isDisabled())
        layout.inputBuses.add(c.input);
    layout.outputBuses.add(c.output);
    return layout;
}
} // namespace vf::test
