#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <vector>

namespace vf::conformance
{
/** One message of a raw process call: a note event, or a MIDI controller, which VST3 carries as a
    change of the plug-in's controller parameter at that sample offset. */
struct RawMessage
{
    enum class Kind
    {
        noteOn,
        noteOff,
        controller
    };
    Kind kind = Kind::noteOn;
    int offset = 0;
    int number = 60; // the key, or the controller number
    int channel = 1; // 1..16
    int value = 100; // velocity or controller value, 0..127
};

/** The VST3 audio processor inside a hosted instance, called directly as a host that is not JUCE
    calls it: any sample count (0 too), with or without buses, events at any offset. Use it on the
    thread that renders the instance, between its blocks. */
class RawVst3Processor
{
public:
    explicit RawVst3Processor(juce::AudioPluginInstance& plugin);
    ~RawVst3Processor();

    bool valid() const noexcept { return processor != nullptr; }

    /** One process call of numSamples into out (two channels, at least numSamples long). Without
        buses it is the call hosts make to hand over parameters only (no inputs, no outputs). */
    void process(int numSamples, bool withBuses, const std::vector<RawMessage>& messages,
                 juce::AudioBuffer<float>& out);

private:
    juce::AudioPluginInstance& plugin;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
};
} // namespace vf::conformance
