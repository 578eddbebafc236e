#include "dsp/Random48.h"
#include "synth/SynthEngine.h"
#include "synth/Warp.h"

#include <algorithm>
#include <cmath>

// Which voice a note takes (POLY stealing, the MONO and LEGATO note stack), what a note-off does,
// and the start of a voice.

namespace vf::synth
{
namespace
{
constexpr double stealFadeSeconds = 0.005;

/** A phase in cycles as 32-bit fixed point: 1.0 goes through 64 bits so that it wraps to 0. */
uint32_t phaseOf(double cycles) noexcept
{
    return (uint32_t) (uint64_t) (cycles * 4294967296.0);
}

/** The highest frequency one of the oscillator's copies plays at the note: its pitch plus the top
    copy's detune and stack. */
double topCopyFrequency(const OscParams& o, int note) noexcept
{
    double offset = o.pitch;
    if (o.unison > 1)
    {
        offset += std::pow(std::max(0.0f, o.detune), 1.5f);
        offset += o.stack == 2 ? 7.0 : o.stack != 0 ? 12.0 : 0.0;
    }
    return 440.0 * std::exp2(((double) note + offset - 69.0) / 12.0);
}

/** The oscillator rate factor and the oscillators it applies to. SYNC, BEND, PWM and MIRROR run
    their own oscillator at the rate their warp asks for at the note (the others stay at the base
    rate); FM and RM read the other oscillators' latest output, so all three must then run at one
    rate. */
void chooseOversampling(const EngineParams& p, int note, double sampleRate, int32_t& factor, int32_t& mask) noexcept
{
    factor = 1;
    mask = 0;
    bool crossSeen = false;
    for (int i = 0; i < EngineParams::numOscillators; ++i)
    {
        const OscParams& o = p.osc[i];
        if (!o.on)
            continue;
        for (int k = 0; k < 2; ++k)
        {
            const float amount = o.warpAmount[k];
            if (!(amount > 0.0f) || o.warpType[k] == warp::off)
                continue;
            factor = std::max(factor, warpOversampling(o.warpType[k], amount, topCopyFrequency(o, note), sampleRate));
            if (o.warpType[k] == warp::fm || o.warpType[k] == warp::rm)
                crossSeen = true;
            else
                mask |= 1 << i;
        }
    }
    if (crossSeen || factor == 1)
        mask = 7;
}
} // namespace

int SynthEngine::findVoice(const EngineParams& p) const noexcept
{
    const int n = juce::jlimit(1, numVoices, p.voices);
    for (int v = 0; v < n; ++v)
        if (!voices[(size_t) v].isSounding())
            return v;

    // Steal: a released key before a held one, then the oldest start, then the lowest slot.
    int best = 0;
    for (int v = 1; v < n; ++v)
    {
        const Voice& c = voices[(size_t) v];
        const Voice& b = voices[(size_t) best];
        if (c.held != b.held ? !c.held : c.serial < b.serial)
            best = v;
    }
    return best;
}

void SynthEngine::fadeOutStolen(int voiceIndex) noexcept
{
    VoiceTail* tail = &tails->front();
    for (auto& t : *tails)
        if (t.remaining < tail->remaining)
            tail = &t;
    Voice& voice = voices[(size_t) voiceIndex];
    tail->voice = voice;
    tail->params = (*voiceParams)[(size_t) voiceIndex];
    tail->length = std::max(1, (int) std::lround(stealFadeSeconds * sampleRate));
    tail->remaining = tail->length;

    voice.ampEnv.level = 0.0f;
    for (auto& env : voice.modEnv)
        env.level = 0.0f;
}

void SynthEngine::noteOn(int channel, int note, float velocity, const EngineParams& p) noexcept
{
    if (p.playMode == PlayMode::poly)
    {
        const int v = findVoice(p);
        if (voices[(size_t) v].isSounding())
            fadeOutStolen(v);
        startVoice(v, note, velocity, channel, p, false);
        return;
    }

    removeFromNoteStack(note);
    Voice& voice = voices[0];
    const bool legatoGlide = p.playMode == PlayMode::legato && noteStackCount > 0 && voice.isSounding();
    if (noteStackCount < (int) std::size(noteStack))
        noteStack[noteStackCount++] = note;

    if (legatoGlide)
    {
        glideMonoVoice(note, p);
        voice.channel = juce::jlimit(1, 16, channel);
        voice.held = true;
        return;
    }
    const bool sounding = voice.isSounding();
    if (sounding)
        lastPitch = voice.pitch; // the glide starts where the voice is
    startVoice(0, note, velocity, channel, p, sounding);
}

void SynthEngine::noteOff(int channel, int note, float releaseVelocity, const EngineParams& p) noexcept
{
    if (p.playMode == PlayMode::poly)
    {
        // Every slot, not only the first `voices`: voices above a lowered count still end.
        for (auto& voice : voices)
            if (voice.held && voice.note == note && (!p.mpe || voice.channel == channel))
                releaseVoice(voice, releaseVelocity);
        return;
    }

    // Slots above 0 can only hold keys from before the switch to a mono mode.
    for (int v = 1; v < numVoices; ++v)
        if (voices[(size_t) v].held && voices[(size_t) v].note == note)
            releaseVoice(voices[(size_t) v], releaseVelocity);

    removeFromNoteStack(note);
    Voice& voice = voices[0];
    if (voice.note != note || !voice.held)
        return;

    if (noteStackCount == 0)
    {
        releaseVoice(voice, releaseVelocity);
        return;
    }
    const int top = noteStack[noteStackCount - 1];
    if (p.playMode == PlayMode::legato)
    {
        glideMonoVoice(top, p);
        return;
    }
    const bool sounding = voice.isSounding();
    lastPitch = voice.pitch;
    startVoice(0, top, voice.velocity, voice.channel, p, sounding);
}

void SynthEngine::releaseVoice(Voice& voice, float releaseVelocity) noexcept
{
    voice.releaseVelocity = releaseVelocity;
    voice.held = false;
    voice.ampEnv.beginRelease();
    for (auto& env : voice.modEnv)
        env.beginRelease();
}

void SynthEngine::glideMonoVoice(int note, const EngineParams& p) noexcept
{
    // LEGATO: voice 0 moves to the note without a restart; envelopes, velocity and phases run on.
    Voice& voice = voices[0];
    voice.glideFrom = voice.pitch;
    voice.glideTo = (float) note;
    voice.glideElapsed = 0.0;
    voice.glideTime = p.glide;
    if (p.glide <= 0.0f)
        voice.pitch = (float) note;
    voice.note = note;
    lastPitch = (float) note;
}

void SynthEngine::removeFromNoteStack(int note) noexcept
{
    int* const end = noteStack + noteStackCount;
    int* const found = std::find(noteStack, end, note);
    if (found == end)
        return;
    std::copy(found + 1, end, found);
    --noteStackCount;
}

void SynthEngine::startVoice(int voiceIndex, int note, float velocity, int channel, const EngineParams& p,
                             bool retrigger) noexcept
{
    Voice& voice = voices[(size_t) voiceIndex];
    const int32_t previousOversampling = voice.oversampling;
    const int32_t previousOscs = voice.oversampledOscs;
    const int32_t previousFilterOversampling = voice.filterOversampling;

    voice.velocity = velocity;
    voice.note = note;
    voice.releaseVelocity = 0.0f;
    voice.pressure = 0.0f;
    voice.channel = juce::jlimit(1, 16, channel);
    voice.age = 0.0;
    voice.glideTo = (float) note;

    // The first note after a reset never glides: there is no pitch to come from.
    const float origin = p.glide > 0.0f && lastPitch >= 0.0f ? lastPitch : (float) note;
    voice.glideFrom = voice.pitch = origin;
    voice.glideElapsed = 0.0;
    voice.glideTime = p.glide;
    lastPitch = (float) note;

    for (int e = 0; e < Voice::numModEnvelopes; ++e)
        voice.modEnv[e].start(p.modEnv[e]);
    for (auto& lfo : voice.lfo)
        lfo.reset();
    for (int k = 0; k < Voice::numRandomSources; ++k)
        voice.rnd[k].seed(voiceCounter * 7919 + (uint64_t) k + 1);
    voice.held = true;
    voice.serial = ++voiceCounter;
    std::fill(std::begin(voice.modFlags), std::end(voice.modFlags), false);

    chooseOversampling(p, note, sampleRate, voice.oversampling, voice.oversampledOscs);
    // A mono retrigger on unchanged rates continues the waveform and the filters without a click.
    const bool keep = retrigger && voice.oversampling == previousOversampling &&
                      voice.oversampledOscs == previousOscs && p.oversample == previousFilterOversampling;

    for (int i = 0; i < Voice::numOscillators; ++i)
    {
        const OscParams& o = p.osc[i];
        OscillatorState& s = voice.osc[i];
        s.curPos = o.pos;
        s.curLevel = o.level;
        s.curDetune = o.detune;
        s.posStep = s.levelStep = 0.0f;
        for (int k = 0; k < 2; ++k)
        {
            s.curWarpAmount[k] = std::max(0.0f, o.warpAmount[k]);
            s.warpAmountStep[k] = 0.0f;
        }
        if (!keep)
        {
            // One draw per unison copy whatever the count, so later oscillators' draws never
            // depend on this one's settings.
            for (auto& phase : s.unisonPhase)
            {
                double v = o.phase;
                if (o.phaseRand)
                {
                    noiseState = dsp::Random48::nextState(noiseState);
                    v = dsp::Random48::valueOf(noiseState);
                }
                phase = phaseOf(v);
            }
            std::fill(std::begin(s.pendingStep), std::end(s.pendingStep), 0.0f);
            s.lastOut = 0.0f;
        }
        s.unisonValid = false;
        s.fadeRemaining = 0;
    }

    if (!keep)
    {
        voice.subPhase = 0.0f;
        for (int b = 0; b < Voice::numBuses; ++b)
            for (int c = 0; c < 2; ++c)
            {
                voice.oscHalfBandTop[b][c].reset();
                voice.oscHalfBand[b][c].reset();
                voice.oscDecimator[b][c].reset();
            }
        voice.filterOversampling = p.oversample;
        for (int f = 0; f < 2; ++f)
            for (int c = 0; c < 2; ++c)
            {
                voice.filterUp8[f][c].reset();
                voice.filterUp5[f][c].reset();
                voice.filters[f][c].model = dsp::FilterModel::None;
            }
        for (int c = 0; c < 2; ++c)
        {
            voice.filterHalfBand[c].reset();
            voice.filterDecimator[c].reset();
        }
        voice.filterMono = true;
        for (int b = 0; b < Voice::numBuses; ++b)
            for (int c = 0; c < 2; ++c)
            {
                voice.oscHalfBandTopPlaced[b][c].reset();
                voice.oscHalfBandPlaced[b][c].reset();
                voice.oscDecimatorPlaced[b][c].reset();
            }
        voice.sectionTaken = false;
        voice.sectionFade = 0;
    }

    voice.ampEnv.start(p.ampEnv);

    // LFO and random start values, the first modulation pass, and what it moves of the start.
    startVoiceModulation(voiceIndex, p);

    const EngineParams& own = (*voiceParams)[(size_t) voiceIndex];
    for (int i = 0; i < Voice::numOscillators; ++i)
        if (voice.modFlags[Voice::oscPhaseModulated + i] && !p.osc[i].phaseRand)
            std::fill(std::begin(voice.osc[i].unisonPhase), std::end(voice.osc[i].unisonPhase),
                      phaseOf(juce::jlimit(0.0, 1.0, (double) own.osc[i].phase)));
}
} // namespace vf::synth
