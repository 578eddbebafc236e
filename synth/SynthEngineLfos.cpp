#include "synth/SynthEngine.h"

#include "dsp/SimdPath.h"
#include "synth/LfoLanes.h"

#include <cstring>
#include <limits>

// The per-control-block step of the LFOs, random sources, modulation envelopes and glide, and
// the modulation's part of a voice start.

namespace vf::synth
{
namespace
{
/** What a voice's LFOs read in one control block. */
struct VoiceLfoBlock
{
    const EngineParams& plain; // the block's settings
    const EngineParams& own;   // the voice's record from its last modulation pass
    const LfoTables& tables;
    const double* plainStep; // per LFO, the step under the plain settings
    const float* globalValue;
    double s, b, q;
};

/** The voice's LFOs, but for those whose bit is set in done. */
inline void advanceVoiceLfos(Voice& voice, const VoiceLfoBlock& block, unsigned done) noexcept
{
    for (int k = 0; k < Voice::numLfos; ++k)
    {
        if ((done >> k) & 1u)
            continue;
        const LfoParams& plain = block.plain.lfo[k];
        const LfoTable& table = block.tables[(size_t) k];
        if (plain.global)
            voice.lfoValue[k] = block.globalValue[k];
        else if (voice.modFlags[Voice::lfoRateModulated + k])
            voice.lfoValue[k] = voice.lfo[k].advance(block.own.lfo[k], table, block.s, block.b, block.q);
        else
            voice.lfoValue[k] = voice.lfo[k].advanceBy(plain, block.plainStep[k], table, block.s, block.q);
    }
}

/** The voice's LFOs that loop on the block's plain settings, past their first output. */
unsigned loopingLfos(const Voice& voice, const VoiceLfoBlock& block) noexcept
{
    unsigned looping = 0;
    if (block.s > 0.0)
        for (int k = 0; k < Voice::numLfos; ++k)
        {
            const LfoParams& plain = block.plain.lfo[k];
            if (!plain.global && !plain.oneShot && !voice.modFlags[Voice::lfoRateModulated + k] &&
                !voice.lfo[k].restart)
                looping |= 1u << k;
        }
    return looping;
}

/** The voice's LFOs on path: those that loop on the block's plain settings, past their first
    output, side by side, unless the path's kernel refuses their phases. */
void advanceVoiceLfosOn(dsp::SimdPath path, Voice& voice, const VoiceLfoBlock& block) noexcept
{
    const unsigned looping = loopingLfos(voice, block);
    if (looping != 0 && advanceLoopingLfos(path, voice.lfo, block.plain.lfo, block.plainStep, block.tables, block.s,
                                           looping, voice.lfoValue))
        advanceVoiceLfos(voice, block, looping);
    else
        advanceVoiceLfos(voice, block, 0u);
}
} // namespace

void SynthEngine::updateLfos(EngineParams& p, double beatPos) noexcept
{
    const double s = controlBlock / sampleRate;
    const double b = s * bpm / 60.0;

    // GLOBAL instances advance only while their unit is GLOBAL; otherwise they stay frozen.
    for (int k = 0; k < numLfos; ++k)
    {
        lfoGlobalFlags[k] = p.lfo[k].global;
        if (p.lfo[k].global)
            globalLfoValue[k] = globalLfo[k].advance(globalLfoModulated[k] ? globalLfoParams[k] : p.lfo[k],
                                                     model->lfoTables[(size_t) k], s, b, beatPos);
    }
    for (int k = 0; k < numRandomSources; ++k)
        if (p.rnd[k].global)
            globalRndValue[k] =
                globalRnd[k].advance(globalRndModulated[k] ? globalRndParams[k] : p.rnd[k], s, b, beatPos);

    // A random source no row reads still steps (its draws are its state) but skips its output,
    // except in the newest voice, whose sources the global pass keeps.
    bool rndRead[numRandomSources];
    for (int k = 0; k < numRandomSources; ++k)
        rndRead[k] = fullModulationPath || model->sourceInUse[modSource::rnd1 + k];
    double newestRndStep[numRandomSources] = {};

    const dsp::SimdPath lfoPath = dsp::activeSimdPath();
    // Every voice that runs an LFO on the block's plain settings moves it by the same step.
    double lfoStep[numLfos];
    for (int k = 0; k < numLfos; ++k)
        lfoStep[k] = LfoPhase::increment(p.lfo[k], s, b);
    double plainRndStep[numRandomSources];
    for (int k = 0; k < numRandomSources; ++k)
        plainRndStep[k] = RandomSource::increment(p.rnd[k], s, b);

    Voice* newest = nullptr;
    int sounding = 0;
    for (int v = 0; v < numVoices; ++v)
    {
        Voice& voice = voices[(size_t) v];
        if (!voice.isSounding())
            continue;
        ++sounding;
        // The voice's own record still holds its last pass's modulated settings.
        const EngineParams& own = (*voiceParams)[(size_t) v];
        const bool* flags = voice.modFlags;

        // The amplitude envelope keeps the settings it started with unless modulation moves them,
        // and takes the plain settings back once in the block after that ends.
        if (flags[Voice::envelopeModulated])
        {
            voice.ampEnv.setSettings(own.ampEnv);
            voice.modFlags[Voice::ampEnvelopeRestarted] = true;
        }
        else if (flags[Voice::ampEnvelopeRestarted])
        {
            voice.ampEnv.setSettings(p.ampEnv);
            voice.modFlags[Voice::ampEnvelopeRestarted] = false;
        }
        for (int e = 0; e < Voice::numModEnvelopes; ++e)
        {
            voice.modEnv[e].setSettings(flags[Voice::envelopeModulated + 1 + e] ? own.modEnv[e] : p.modEnv[e]);
            voice.modEnv[e].stepBlock();
        }

        const VoiceLfoBlock block{p, own, model->lfoTables, lfoStep, globalLfoValue, s, b, beatPos};
        advanceVoiceLfosOn(lfoPath, voice, block);
        double rndStep[numRandomSources] = {};
        for (int k = 0; k < numRandomSources; ++k)
        {
            if (p.rnd[k].global)
            {
                voice.rndValue[k] = globalRndValue[k];
                continue;
            }
            const bool modulated = flags[Voice::randomRateModulated + k];
            const RandomParams& settings = modulated ? own.rnd[k] : p.rnd[k];
            rndStep[k] = modulated ? voice.rnd[k].step(settings, s, b, beatPos)
                                   : voice.rnd[k].stepBy(settings, plainRndStep[k], beatPos);
            if (rndRead[k])
                voice.rndValue[k] = voice.rnd[k].outputAt(settings, s, b, rndStep[k]);
        }

        voice.age += s;

        if (flags[Voice::glideTimeModulated])
            voice.glideTime = own.glide;
        if (voice.glideTime > 0.0 && voice.glideElapsed < voice.glideTime)
        {
            voice.glideElapsed = std::min(voice.glideElapsed + s, voice.glideTime);
            voice.pitch =
                voice.glideFrom + (voice.glideTo - voice.glideFrom) * (float) (voice.glideElapsed / voice.glideTime);
        }
        else
            voice.pitch = voice.glideTo;

        if (newest == nullptr || voice.serial > newest->serial)
        {
            newest = &voice;
            std::copy(std::begin(rndStep), std::end(rndStep), newestRndStep);
        }
    }

    if (newest != nullptr)
    {
        const EngineParams& own = (*voiceParams)[(size_t) (newest - voices.data())];
        for (int k = 0; k < numRandomSources; ++k)
            if (!rndRead[k] && !p.rnd[k].global)
                newest->rndValue[k] = newest->rnd[k].outputAt(
                    newest->modFlags[Voice::randomRateModulated + k] ? own.rnd[k] : p.rnd[k], s, b, newestRndStep[k]);
    }

    modulateGlobal(p, newest);
    // The voices' records are rebuilt in full only when the plain settings moved (bytes); for a
    // lone voice the comparison would cost what it saves.
    const bool compare = sounding > 1;
    if (compare && std::memcmp(plainSeen.get(), &p, sizeof p) != 0)
    {
        std::memcpy(static_cast<void*>(plainSeen.get()), &p, sizeof p);
        plainSeenVersion = plainSeenVersion == std::numeric_limits<uint32_t>::max() ? 1 : plainSeenVersion + 1;
    }
    for (int v = 0; v < numVoices; ++v)
        if (voices[(size_t) v].isSounding())
            modulateVoice(v, p, compare);
}

void SynthEngine::startVoiceModulation(int voiceIndex, const EngineParams& p) noexcept
{
    Voice& voice = voices[(size_t) voiceIndex];

    // Start values, so the first pass already sees where each LFO and random source begins.
    for (int k = 0; k < numLfos; ++k)
        voice.lfoValue[k] =
            p.lfo[k].global ? globalLfoValue[k] : readLfoTable(model->lfoTables[(size_t) k], p.lfo[k].phase);
    for (int k = 0; k < numRandomSources; ++k)
        voice.rndValue[k] = p.rnd[k].global ? globalRndValue[k] : voice.rnd[k].advance(p.rnd[k], 0.0, 0.0, 0.0);

    modulateVoice(voiceIndex, p);

    const EngineParams& own = (*voiceParams)[(size_t) voiceIndex];
    if (voice.modFlags[Voice::glideTimeModulated])
        voice.glideTime = own.glide;
    if (voice.modFlags[Voice::envelopeModulated])
    {
        voice.ampEnv.start(own.ampEnv);
        voice.modFlags[Voice::ampEnvelopeRestarted] = true;
    }
    for (int e = 0; e < Voice::numModEnvelopes; ++e)
        if (voice.modFlags[Voice::envelopeModulated + 1 + e])
            voice.modEnv[e].start(own.modEnv[e]);
}
} // namespace vf::synth
