/*
 * Produces a voice's sub oscillator: increment turns the note into a per-sample phase step an
 * octave down, render steps the voice's phase through the wave, and addSubToBuses writes the
 * result into the buses' source and centres it.
 */
#include "synth/SubOscillator.h"

#include "synth/EngineParams.h"
#include "synth/Voice.h"
#include "synth/VoiceBus.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace vf::synth
{
float SubOscillator::increment(int note, float pitchOffset, double sampleRate) noexcept
{
    // Twelve below the note, relative to A4 (69): note 69 with offset 0 gives -12 semitones, so
    // 220 Hz, a step of about 0.004583 at 48000 Hz.
    const double semitones = (double) note - 12.0 + (double) pitchOffset - 69.0;
    return (float) (440.0 * std::pow(2.0, semitones / 12.0) / sampleRate);
}

float SubOscillator::value(SubShape shape, float phase) noexcept
{
    // Both halves meet at +1 when phase is 0.5; at 0.75 the falling half gives 0.
    if (shape == SubShape::Triangle)
        return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    return (float) std::sin(juce::MathConstants<double>::twoPi * (double) phase);
}

void SubOscillator::render(float& phase, float inc, SubShape shape, float level, float* out, int count) noexcept
{
    const float gain = level * peak;
    float ph = phase;
    for (int n = 0; n < count; ++n)
    {
        out[n] = value(shape, ph) * gain;
        ph += inc;
        if (ph >= 1.0f)
            ph -= std::floor(ph);
    }
    phase = ph;
}
void addSubToBuses(Voice& voice, const EngineParams& p, VoiceBuses& buses, const SidePan& pan, double sampleRate,
                   int count) noexcept
{
    if (!p.subOn)
        return;
    const float inc = SubOscillator::increment(voice.note, p.pitchOffset, sampleRate);
    // render overwrites buses.source rather than adding, so it must come before addCentred reads
    // it.
    SubOscillator::render(voice.subPhase, inc, p.subShape, p.subLevel, buses.source, count);
    buses.addCentred(p.subDest, pan, count);
}
} // namespace vf::synth
