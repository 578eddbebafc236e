/*
 * Runs the audio callback. It feeds the host transport into the engine, runs the arpeggiator,
 * renders the engine into the buffer, and zeroes the buffer while a wavetable is missing. Finally
 * it raises the per-channel output peaks held in atomics.
 */
#include "core/VirenFluxProcessor.h"

// The audio block: transport, arpeggiator, engine, silence while a table is missing, peaks.

void VirenFluxProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    // These values hold when there is no play head or it reports no position: 120 BPM, beat 0,
    // stopped.
    double tempo = 120.0, beats = 0.0;
    bool playing = false;
    if (auto* playHead = getPlayHead())
    {
        if (const auto position = playHead->getPosition())
        {
            if (const auto bpm = position->getBpm())
                tempo = *bpm;
            if (const auto ppq = position->getPpqPosition())
                beats = *ppq;
            playing = position->getIsPlaying();
        }
    }
    engine.setHostPosition(tempo, beats, playing);

    const ArpSettings settings = readArpSettings();
    // The vectors are emptied each block, so the arpeggiator sees only this block's output.
    hostNotes.clear();
    arpNotes.clear();
    xyEvents.clear();
    arp.processBlock(buffer.getNumSamples(), settings, hostNotes.data(), (int) hostNotes.size(), arpNotes, xyEvents);

    engine.render(buffer, midi);

    // The buffer is zeroed after the render, so the engine still runs while no table is loaded.
    if (isWavetableMissing())
        buffer.clear();

    raiseOutputPeaks(buffer);
    // Emptied so that no MIDI is passed on from this block.
    midi.clear();
}

void VirenFluxProcessor::raiseOutputPeaks(const juce::AudioBuffer<float>& buffer) noexcept
{
    // A cleared buffer is all zeros, so there is no peak to raise.
    if (buffer.hasBeenCleared())
        return;

    // Only the first two channels have peak slots.
    const int channels = juce::jmin(2, buffer.getNumChannels());
    for (int c = 0; c < channels; ++c)
        raisePeak(outputPeaks[(size_t) c], buffer.getMagnitude(c, 0, buffer.getNumSamples()));
}

void VirenFluxProcessor::raisePeak(std::atomic<float>& peak, float value) noexcept
{
    float stored = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads stored. The loop ends once the stored peak is at least value, and
    // it retries after a spurious weak failure.
    while (value > stored && !peak.compare_exchange_weak(stored, value, std::memory_order_relaxed))
    {
    }
}
