/*
 * Renders a voice's noise as one white draw per sample, optionally shaped pink or colored, and
 * adds it to the middle of the voice's chosen bus. The generator and filter states are copied into
 * locals for the loop and written back afterwards, so each call continues where the previous one
 * stopped.
 */
#include "synth/NoiseSource.h"

#include "dsp/Random48.h"
#include "synth/EngineParams.h"
#include "synth/Voice.h"
#include "synth/VoiceBus.h"

namespace vf::synth
{
void NoiseSource::render(uint64_t& generatorState, float* pinkState, float& coloredState, NoiseType type, float tone,
                         float level, float* out, int count) noexcept
{
    dsp::Random48 rng{generatorState};
    const float gain = level * scale;
    const float k = coloredCoefficient(tone);
    float b0 = pinkState[0], b1 = pinkState[1], b2 = pinkState[2];
    float c = coloredState;

    for (int n = 0; n < count; ++n)
    {
        // Centres the draw as 2x - 1 before any filtering.
        const float w = (float) (2.0 * rng.next() - 1.0);
        float y = w;
        if (type == NoiseType::Pink)
        {
            // Three one-pole bands whose sum falls close to 3 dB per octave.
            b0 = 0.99765f * b0 + 0.099046f * w;
            b1 = 0.963f * b1 + 0.2965164f * w;
            b2 = 0.57f * b2 + 1.0526913f * w;
            y = (b0 + b1 + b2 + 0.1848f * w) * 0.25f;
        }
        else if (type == NoiseType::Colored)
        {
            // A one-pole low-pass. Tone 0 gives k = 0.02 and heavy smoothing, tone 1 gives k =
            // 0.98 and passes nearly everything, and tone 0.5 gives k = 0.5.
            c += k * (w - c);
            y = c;
        }
        out[n] = y * gain;
    }

    generatorState = rng.state;
    pinkState[0] = b0;
    pinkState[1] = b1;
    pinkState[2] = b2;
    coloredState = c;
}
void addNoiseToBuses(uint64_t& generatorState, Voice& voice, const EngineParams& p, VoiceBuses& buses,
                     const SidePan& pan, int count) noexcept
{
    // With noise off nothing is rendered, so the shared generator does not advance and the voice's
    // filter states stay as they were.
    if (!p.noiseOn)
        return;
    // buses.source is overwritten with the noise, and addCentred then mixes it into p.noiseDest.
    NoiseSource::render(generatorState, voice.pinkState, voice.coloredState, p.noiseType, p.noiseTone, p.noiseLevel,
                        buses.source, count);
    buses.addCentred(p.noiseDest, pan, count);
}
} // namespace vf::synth
