#include "synth/SynthEngine.h"

namespace vf::synth
{
SynthEngine::SynthEngine(juce::AudioProcessorValueTreeState&) {}

void SynthEngine::prepare(double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    reset();
}

void SynthEngine::reset() {}

void SynthEngine::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}

void SynthEngine::setHostPosition(double tempo, double beats, bool playing)
{
    bpm = tempo > 0.0 ? tempo : 120.0;
    hostBeats = beats;
    hostPlaying = playing;
}

void SynthEngine::setMipTables(const MipTable* a, const MipTable* b, const MipTable* c)
{
    mipTables[0] = a;
    mipTables[1] = b;
    mipTables[2] = c;
}
} // namespace vf::synth
