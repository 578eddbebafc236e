/*
 * Compiles modulation rows into a standby model and applies them each control block.
 * compileStandbyModel fills the model the render is not reading, and installStandbyModel flips the
 * pointer. modulateVoice rebuilds each voice's record from the plain settings and sums the rows
 * from that voice's sources. It writes each moved destination into the record and sets flags that
 * the voice's envelope, LFO, random and glide steps read. modulateGlobal applies the rows to
 * engine-wide destinations from the newest voice's sources. It edits p in place and prepares the
 * GLOBAL LFO and random settings for the next block's advance.
 */
#include "synth/SynthEngine.h"

#include <algorithm>
#include <cmath>

// Compiling the modulation rows and applying them per voice and per control block.

namespace vf::synth
{
namespace
{
// A full filter envelope amount sweeps this many octaves.
constexpr float filterEnvelopeOctaves = 10.0f;

/** Adds a modulation difference d (plain units of the destination's parameter) to the field of a
    voice's record that the destination moves, and sets the flag the voice's next steps read. */
void applyToVoiceRecord(const ModDestination& dest, float d, EngineParams& r, bool* flags) noexcept
{
    using K = ModDestinationKind;
    // Settings kept as fractions take d/100, e.g. d = 25 adds 0.25; the others take d unscaled.
    const int u = dest.unit;
    const float fraction = d / 100.0f; // where the record keeps the setting as a fraction
    switch (dest.kind)
    {
    case K::OscPosition:
        r.osc[u].pos += fraction;
        break;
    case K::OscSemi:
        r.osc[u].pitch += d;
        break;
    case K::OscFine:
        // Fine adds d/100 to the same pitch field that semi adds d to, so a fine difference of 50
        // moves pitch as far as a semi difference of 0.5.
        r.osc[u].pitch += fraction;
        break;
    case K::OscLevel:
        r.osc[u].level += fraction;
        break;
    case K::OscPan:
        r.osc[u].pan += fraction;
        break;
    case K::OscDetune:
        r.osc[u].detune += fraction;
        break;
    case K::OscBlend:
        r.osc[u].blend += fraction;
        break;
    case K::OscWarpAmount:
        r.osc[u].warpAmount[dest.sub] += fraction;
        break;
    case K::SubLevel:
        r.subLevel += fraction;
        break;
    case K::NoiseLevel:
        r.noiseLevel += fraction;
        break;
    case K::NoiseTone:
        r.noiseTone += fraction;
        break;
    case K::FilterCutoff:
        r.filter[u].cutoff += d;
        break;
    case K::FilterResonance:
        r.filter[u].reso += fraction;
        break;
    case K::FilterDrive:
        r.filter[u].drive += fraction;
        break;
    case K::FilterKeyTrack:
        r.filter[u].keyTrack += fraction;
        break;
    case K::FilterEnvAmount:
        r.filter[u].envAmount += fraction;
        break;
    case K::FilterBlend:
        r.filterBlend += fraction;
        break;
    case K::Envelope:
    {
        // Unit 0 is the amplitude envelope and units 1.. are the mod envelopes; the flag at
        // envelopeModulated + u follows the same numbering, which startVoiceModulation reads as
        // envelopeModulated + 1 + e.
        EnvParams& e = u == 0 ? r.ampEnv : r.modEnv[u - 1];
        float* const settings[] = {&e.delay,   &e.attack, &e.hold,   &e.decay, &e.sustain,
                                   &e.release, &e.curveA, &e.curveD, &e.curveR};
        // sub indexes the array above: 4 (sustain) and 6..8 (the curves) take the fraction, the
        // times take d.
        const bool isFraction = dest.sub == 4 || dest.sub >= 6; // sustain and the curves
        *settings[dest.sub] += isFraction ? fraction : d;
        flags[Voice::envelopeModulated + u] = true;
        break;
    }
    case K::Lfo:
        // Sub 1 is the fade and has its own flag, so a fade edit alone leaves the LFO on the
        // shared plain step; sub 0 (period) and other subs (phase) set the rate flag.
        if (dest.sub == 1)
        {
            r.lfoFade[u] += d;
            flags[Voice::lfoFadeModulated + u] = true;
        }
        else
        {
            if (dest.sub == 0)
                r.lfo[u].period += d;
            else
                r.lfo[u].phase += fraction;
            flags[Voice::lfoRateModulated + u] = true;
        }
        break;
    case K::Random:
        r.rnd[u].period += d;
        flags[Voice::randomRateModulated + u] = true;
        break;
    case K::Glide:
        r.glide += d;
        flags[Voice::glideTimeModulated] = true;
        break;
    case K::OscPhase:
        r.osc[u].phase += fraction;
        flags[Voice::oscPhaseModulated + u] = true;
        break;
    default:
        break;
    }
}
} // namespace

void SynthEngine::computeLfoTables(const ExtraState& extra, LfoTables& tables)
{
    // Each LFO gets its own table, built from its curve in the extra state.
    for (size_t k = 0; k < tables.size(); ++k)
        fillLfoTable(extra.lfoCurve[k], tables[k]);
}

void SynthEngine::compileStandbyModel(const ExtraState& extra)
{
    // The render reads only *model, so the other one is the message thread's until installed.
    CompiledModel& m = (*models)[model == &(*models)[0] ? 1 : 0];
    for (int r = 0; r < numModSlots; ++r)
    {
        const ModRow& row = extra.mod[(size_t) r];
        CompiledModSlot slot;
        if (row.on)
        {
            slot.source = modSourceIndex(row.src);
            slot.destination = binding->ids.indexOf(row.dst);
            slot.bipolar = row.bipolar;
            // Row curves are held to [-1, 1].
            slot.curve = juce::jlimit(-1.0f, 1.0f, row.curve);
        }
        m.modSlots[(size_t) r] = slot;
    }

    m.activeDestinationCount = 0;
    std::fill(std::begin(m.sourceInUse), std::end(m.sourceInUse), false);
    for (const auto& slot : m.modSlots)
    {
        // A slot with a negative or out-of-range source or destination adds nothing to the lists.
        if (slot.source < 0 || slot.destination < 0 || slot.destination >= maxModDestinations)
            continue;
        // A source index at or past modSource::count still lists its destination but marks no
        // source as in use.
        if (slot.source < modSource::count)
            m.sourceInUse[slot.source] = true;
        auto* const end = m.activeDestinations + m.activeDestinationCount;
        // Destinations are listed once, e.g. rows 0 and 3 both aiming at 12 leave
        // activeDestinations = {12} with a count of 1.
        if (std::find(m.activeDestinations, end, slot.destination) == end)
            m.activeDestinations[m.activeDestinationCount++] = slot.destination;
    }

    computeLfoTables(extra, m.lfoTables);

    // A saved order names every effect unit's slot once: a new unit grows the saved order too.
    static_assert(std::tuple_size<decltype(extra.fxOrder)>::value == FxRack::numSlots);
    for (int i = 0; i < FxRack::numSlots; ++i)
        m.fxOrder[i] = juce::jlimit(0, FxRack::numSlots - 1, extra.fxOrder[(size_t) i]);
    m.filterLevelFlag = !extra.legacyFilterLevel;
}

void SynthEngine::installStandbyModel() noexcept
{
    // The flip must follow a completed compileStandbyModel, the order loadModel keeps.
    model = &(*models)[model == &(*models)[0] ? 1 : 0];
}

void SynthEngine::loadModel(const ExtraState& extra)
{
    compileStandbyModel(extra);
    installStandbyModel();
}

void SynthEngine::gatherVoiceSources(const Voice& voice, const EngineParams& p, float* sources) const noexcept
{
    for (int k = 0; k < Voice::numModEnvelopes; ++k)
        sources[modSource::env2 + k] = voice.modEnv[k].level;
    for (int k = 0; k < numLfos; ++k)
        sources[modSource::lfo1 + k] = voice.lfoValue[k];
    for (int k = 0; k < numRandomSources; ++k)
        sources[modSource::rnd1 + k] = voice.rndValue[k];
    for (int k = 0; k < EngineParams::numMacros; ++k)
        sources[modSource::macro1 + k] = p.macro[k];
    sources[modSource::velocity] = voice.velocity;
    sources[modSource::releaseVelocity] = voice.releaseVelocity;
    // Key is note/127, e.g. note 60 gives about 0.472.
    sources[modSource::key] = (float) voice.note / 127.0f;
    sources[modSource::modWheel] = modWheel;

    // Clamping keeps the per-channel arrays read at 1..16 whatever channel the voice holds.
    const int c = juce::jlimit(1, 16, voice.channel);
    sources[modSource::pitchBend] = p.mpe ? channelBend[c] : pitchBend;
    // Aftertouch takes the larger of the voice's poly pressure and the channel pressure.
    sources[modSource::aftertouch] = std::max(voice.pressure, channelPressure);
    sources[modSource::mpeSlide] = p.mpe ? channelSlide[c] : slide;
    sources[modSource::mpePressure] = p.mpe ? channelPressures[c] : channelPressure;
}

void SynthEngine::modulateVoice(int voiceIndex, const EngineParams& p, bool pSeen) noexcept
{
    Voice& voice = voices[(size_t) voiceIndex];
    EngineParams& own = (*voiceParams)[(size_t) voiceIndex];
    // With no row in use the sums stay empty: the sources and slots need not be looked at.
    const bool rowsInUse = model->activeDestinationCount > 0 || fullModulationPath;

    // A modulated fade keeps fading this voice's LFOs in from where the last pass left it.
    double fades[numLfos];
    // fades is filled only when rows are in use, the only case in which applyModSlots reads it.
    if (rowsInUse)
        for (int k = 0; k < numLfos; ++k)
            fades[k] = voice.modFlags[Voice::lfoFadeModulated + k] ? own.lfoFade[k] : p.lfoFade[k];

    // A record built from these same plain settings, which no row changed, differs from them
    // only in the pitch and cutoff edits below: those alone are taken back.
    const size_t v = (size_t) voiceIndex;
    // A matching version means the record was built from the same plain bytes with no row applied;
    // only the pitch offset and envelope cutoff edits below need undoing, which is cheaper than
    // copying p.
    if (pSeen && recordVersion[v] == plainSeenVersion && !recordRowsApplied[v])
    {
        for (int k = 0; k < EngineParams::numOscillators; ++k)
            own.osc[k].pitch = p.osc[k].pitch;
        for (int f = 0; f < EngineParams::numFilters; ++f)
            own.filter[f].cutoff = p.filter[f].cutoff;
    }
    else
        own = p;
    // Version 0 marks a record as not comparable; updateLfos wraps plainSeenVersion from its
    // maximum to 1, so a live version is never 0.
    recordVersion[v] = pSeen ? plainSeenVersion : 0;
    recordRowsApplied[v] = false;
    // Only flags below ampEnvelopeRestarted are cleared each pass, so that flag and any after it
    // carry over to the next block.
    std::fill_n(voice.modFlags, Voice::ampEnvelopeRestarted, false);

    float sums[maxModDestinations];
    bool touched[maxModDestinations] = {};
    const int count = destinationCount();
    if (rowsInUse)
    {
        float sources[modSource::count];
        gatherVoiceSources(voice, p, sources);
        applyModSlots(model->modSlots.data(), p.modAmount, sources, voice.age, fades, sums, touched, count);
    }

    // destModulated is cleared only when the last pass may have set it.
    if (voice.anyDestModulated)
        std::fill(std::begin(voice.destModulated), std::end(voice.destModulated), false);
    voice.anyDestModulated = rowsInUse;
    for (int a = 0; a < model->activeDestinationCount; ++a)
    {
        const int j = model->activeDestinations[a];
        if (j >= count)
            continue;
        const ModDestination& dest = binding->destinations[(size_t) j];
        // Global destinations copy what modulateGlobal computed; in updateLfos that runs just
        // before, so the values are this block's.
        if (isGlobalKind(dest.kind))
        {
            voice.destModulated[j] = globalDestModulated[j];
            voice.destValue[j] = globalDestValue[j];
            continue;
        }
        if (dest.parameter == nullptr)
            continue;
        const auto converted = convertModulation(*dest.parameter, touched[j], sums[j]);
        voice.destModulated[j] = touched[j];
        voice.destValue[j] = converted.display;
        if (converted.moved)
        {
            applyToVoiceRecord(dest, converted.difference, own, voice.modFlags);
            recordRowsApplied[v] = true;
        }
    }

    // Glide and pitch bend move all three oscillators; with MPE the voice's own channel bends it,
    // plus the master channel when that is another one.
    const int c = juce::jlimit(1, 16, voice.channel);
    // MPE: own channel times mpeBend, plus channel 1 times bendRange when the voice is elsewhere;
    // otherwise e.g. bend 0.5 with bendRange 2 adds 1.0.
    const float bend =
        p.mpe ? channelBend[c] * p.mpeBend + (c != 1 ? channelBend[1] * p.bendRange : 0.0f) : pitchBend * p.bendRange;
    // The offset joins glide's distance from the note with bend, e.g. pitch 62.5 on note 64 with
    // no bend gives -1.5.
    own.pitchOffset = (voice.pitch - (float) voice.note) + bend;
    if (own.pitchOffset != 0.0f)
        for (auto& osc : own.osc)
            osc.pitch += own.pitchOffset;

    const float env2 = voice.modEnv[0].level; // the ENV2 source
    // This runs after the rows, so a modulated envAmount counts: 0.5 with ENV2 at 1 multiplies
    // cutoff by 2^5 = 32.
    for (auto& filter : own.filter)
        if (filter.envAmount != 0.0f)
            filter.cutoff *= std::exp2(filter.envAmount * filterEnvelopeOctaves * env2);
}

void SynthEngine::modulateGlobal(EngineParams& p, const Voice* newest) noexcept
{
    float sources[modSource::count];
    double t;
    // The newest voice's sources and age are saved so blocks with no voice sounding keep
    // modulating from them.
    if (newest != nullptr)
    {
        gatherVoiceSources(*newest, p, sources);
        std::copy(sources, sources + modSource::count, lastSources);
        t = lastSourceAge = newest->age;
    }
    else
    {
        // No voice sounds: what the last voice left, with the sources that live without voices.
        std::copy(lastSources, lastSources + modSource::count, sources);
        for (int k = 0; k < numLfos; ++k)
            if (p.lfo[k].global)
                sources[modSource::lfo1 + k] = globalLfoValue[k];
        for (int k = 0; k < numRandomSources; ++k)
            if (p.rnd[k].global)
                sources[modSource::rnd1 + k] = globalRndValue[k];
        for (int k = 0; k < EngineParams::numMacros; ++k)
            sources[modSource::macro1 + k] = p.macro[k];
        sources[modSource::modWheel] = modWheel;
        sources[modSource::pitchBend] = pitchBend;
        sources[modSource::aftertouch] = channelPressure;
        sources[modSource::mpeSlide] = slide;
        sources[modSource::mpePressure] = channelPressure;
        t = lastSourceAge;
    }

    float sums[maxModDestinations];
    bool touched[maxModDestinations] = {};
    const int count = destinationCount();
    // Global rows use the plain fades, not any voice's modulated fade.
    if (model->activeDestinationCount > 0 || fullModulationPath)
        applyModSlots(model->modSlots.data(), p.modAmount, sources, t, p.lfoFade, sums, touched, count);

    modulatedEffectCount = 0;
    // The GLOBAL unit settings restart from p each block, so modulation from an earlier block
    // never accumulates.
    std::copy(std::begin(p.lfo), std::end(p.lfo), globalLfoParams);
    std::copy(std::begin(p.rnd), std::end(p.rnd), globalRndParams);
    std::fill(std::begin(globalLfoModulated), std::end(globalLfoModulated), false);
    std::fill(std::begin(globalRndModulated), std::end(globalRndModulated), false);
    gainModulated = false;
    std::fill(std::begin(globalDestModulated), std::end(globalDestModulated), false);

    using K = ModDestinationKind;
    for (int a = 0; a < model->activeDestinationCount; ++a)
    {
        const int j = model->activeDestinations[a];
        if (j >= count)
            continue;
        const ModDestination& dest = binding->destinations[(size_t) j];
        if (dest.parameter == nullptr)
            continue;
        // A destination counts as moved only if a row touched it with a nonzero sum.
        const bool moved = touched[j] && sums[j] != 0.0f;
        const int u = dest.unit;

        // For a GLOBAL LFO or random unit, the row steers the settings updateLfos uses on its next
        // advance instead of a voice's record; sub 0 moves the period, sub 2 the phase as a
        // fraction.
        if ((dest.kind == K::Lfo && p.lfo[u].global) || (dest.kind == K::Random && p.rnd[u].global))
        {
            // The settings of a GLOBAL unit for its next advance.
            if (!moved)
                continue;
            const float d = convertModulation(*dest.parameter, true, sums[j]).difference;
            if (dest.kind == K::Random)
            {
                globalRndParams[u].period += d;
                globalRndModulated[u] = true;
            }
            else
            {
                if (dest.sub == 0)
                    globalLfoParams[u].period += d;
                else if (dest.sub == 2)
                    globalLfoParams[u].phase += d / 100.0f;
                globalLfoModulated[u] = true;
            }
            continue;
        }
        // Other per-voice kinds are left to modulateVoice.
        if (!isGlobalKind(dest.kind))
            continue;

        const auto converted = convertModulation(*dest.parameter, touched[j], sums[j]);
        globalDestModulated[j] = touched[j];
        globalDestValue[j] = converted.display;
        if (!converted.moved)
            continue;
        const float d = converted.difference;
        switch (dest.kind)
        {
        case K::VirenX:
            // These settings are kept as fractions, so the difference is divided by 100.
            p.virenX += d / 100.0;
            break;
        case K::VirenY:
            p.virenY += d / 100.0;
            break;
        case K::Space:
            p.space += d;
            break;
        case K::UnisonSpread:
            p.unisonSpread += d / 100.0f;
            break;
        case K::Effect:
            // At most maxModDestinations effect edits are kept; further ones are dropped.
            if (modulatedEffectCount < maxModDestinations)
                modulatedEffects[modulatedEffectCount++] = {dest.value, converted.modulated};
            break;
        case K::OutputGain:
            // Output gain is replaced, not offset: the modulated value is read as decibels and
            // converted to a gain.
            p.outGain = decibelsToGain(converted.modulated);
            gainModulated = true;
            break;
        default:
            break;
        }
    }
}
} // namespace vf::synth
