/*
 * Fills the editor's snapshot from the engine state: each sounding voice's note, velocity and
 * wavetable positions, the two sides' smoothed positions, the LFO cycle positions and the
 * modulation destinations. The newest sounding voice (highest serial) supplies the per-voice LFOs
 * and destinations; with none sounding, global values stand in.
 */
#include "synth/SynthEngine.h"

#include <algorithm>

// Filling the editor's snapshot at the end of every block.

namespace vf::synth
{
void SynthEngine::publishUiSnapshot() noexcept
{
    EngineUiSnapshot& s = uiSnapshot.back();

    int count = 0;
    const Voice* newest = nullptr;
    for (const auto& voice : voices)
    {
        if (!voice.isSounding())
            continue;
        auto& view = s.voices[count++];
        view.note = voice.note;
        view.velocity = voice.velocity;
        for (int i = 0; i < Voice::numOscillators; ++i)
            view.wtPos[i] = voice.osc[i].curPos;
        if (newest == nullptr || voice.serial > newest->serial)
            newest = &voice;
    }
    s.voiceCount = count;

    for (int side = 0; side < 2; ++side)
    {
        s.sideX[side] = (float) spatial[side].xSmooth;
        s.sideY[side] = (float) spatial[side].dSmooth;
    }

    for (int j = 0; j < numLfos; ++j)
    {
        // Global LFOs, or any LFO when no voice sounds, read the engine's shared phase; otherwise
        // the newest voice's own.
        const LfoPhase& lfo = lfoGlobalFlags[j] || newest == nullptr ? globalLfo[j] : newest->lfo[j];
        s.lfo[j] = (float) lfo.cyclePosition();
    }

    if (newest != nullptr)
    {
        std::copy(std::begin(newest->destValue), std::end(newest->destValue), s.destValue);
        std::copy(std::begin(newest->destModulated), std::end(newest->destModulated), s.destModulated);
    }
    else
    {
        const int registered = destinationCount();
        for (int j = 0; j < maxModDestinations; ++j)
        {
            // Unregistered slots and per-voice destinations show 0 and unmodulated while no voice
            // sounds.
            const bool global = j < registered && isGlobalKind(binding->destinations[(size_t) j].kind);
            s.destValue[j] = global ? globalDestValue[j] : 0.0f;
            s.destModulated[j] = global && globalDestModulated[j];
        }
    }

    // Every field is written into back() before this call.
    uiSnapshot.publish();
}
} // namespace vf::synth
