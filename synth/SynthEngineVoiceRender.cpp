#include "synth/VoiceBus.h"

#include "dsp/Lanes.h"

#include "synth/NoiseSource.h"
#include "synth/OscillatorBuses.h"
#include "synth/SubOscillator.h"
#include "synth/SynthEngine.h"
#include "synth/VoiceFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vf::synth
{
namespace
{
constexpr int chunk = SynthEngine::controlBlock;
constexpr int maxFactor = 4; // of the filter section
using Buses = float[numVoiceBuses][2][chunk];

/** The states one run of the filter section works on: the voice's own, or the incoming set. */
struct SectionRefs
{
    dsp::HalfBandFilter<8> (*up8)[2];
    dsp::HalfBandFilter<5> (*up5)[2];
    dsp::FilterState (*filters)[2];
    dsp::HalfBandFilter<5>* halfBand;
    dsp::Decimator2x* decimator;
    bool* mono;
};

SectionRefs ownSection(Voice& v) noexcept
{
    return {v.filterUp8, v.filterUp5, v.filters, v.filterHalfBand, v.filterDecimator, &v.filterMono};
}

SectionRefs incomingSection(Voice& v) noexcept
{
    auto& in = v.incoming;
    return {in.up8, in.up5, in.filters, in.halfBand, in.decimator, &in.mono};
}

void addInto(float* dst, const float* src, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        dst[i] += src[i];
}

/** Gives every right-channel state of the filter section the value of its left twin. */
void matchRightFilterChannel(const SectionRefs& st) noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        st.up8[i][1] = st.up8[i][0];
        st.up5[i][1] = st.up5[i][0];
        st.filters[i][1].copyFrom(st.filters[i][0]);
    }
    st.halfBand[1] = st.halfBand[0];
    st.decimator[1] = st.decimator[0];
}

/** The filters of one filter stage of a chunk, over every section run: CLEAN and LADDER go side
    by side as SIMD lanes, grouped by what their kernel needs alike; the others run one by one. */
struct FilterJob
{
    dsp::FilterState* state;
    float* buffer;
    int samples;
};

// Two section runs per voice (a crossfade), two channels, two filters in one stage (parallel).
constexpr int maxSectionRuns = 2 * SynthEngine::numVoices;
constexpr int maxFilterJobs = maxSectionRuns * 2 * 2;

/** Per-sample input and settings of one lane of a filter kernel. */
struct FilterLaneData
{
    float in[chunk * maxFactor]; // the driven input, when the drive is on
    double g[chunk * maxFactor];
    double k1[chunk * maxFactor];
    double k2[chunk * maxFactor];
    bool steady; // the settings held still: only the first entry of g, k1, k2 is filled
};

/** The input of a model's samples, as its process gives it: the buffer itself when the drive is
    off (the drive then passes every sample unchanged), else its driven copy in `in`. */
const float* drivenInput(dsp::LinearRamp& drive, const float* x, float* in, int n) noexcept
{
    if (drive.isGliding())
    {
        for (int i = 0; i < n; ++i)
            in[i] = dsp::driveInput(x[i], drive.advance());
        return in;
    }
    const float d = drive.current;
    if (!(d > 0.0f))
        return x;
    for (int i = 0; i < n; ++i)
        in[i] = dsp::driveInput(x[i], d);
    return in;
}

/** A ramp's values over n samples, or only its current one when it holds still. */
void rampValues(dsp::LinearRamp& ramp, double* out, int n, bool steady) noexcept
{
    if (steady)
    {
        out[0] = ramp.current;
        return;
    }
    for (int i = 0; i < n; ++i)
        out[i] = ramp.advance();
}

bool svfSteady(const dsp::SvfFilter& f) noexcept
{
    return !f.g.isGliding() && !f.k1.isGliding() && !f.k2.isGliding();
}

bool ladderSteady(const dsp::LadderFilter& f) noexcept
{
    return !f.g.isGliding() && !f.k.isGliding();
}

/** What must agree for two filters to share one kernel step; -1 for a model without lanes. */
int laneKey(const FilterJob& job) noexcept
{
    const dsp::FilterState& st = *job.state;
    int key;
    if (st.model == dsp::FilterModel::Clean)
        key = (st.clean.mode << 1) | (svfSteady(st.clean) ? 1 : 0);
    else if (st.model == dsp::FilterModel::Ladder)
        key = 64 + ((st.ladder.mode << 2) | (ladderSteady(st.ladder) ? 1 : 0) | (st.ladder.levelCompensation ? 2 : 0));
    else
        return -1;
    return key | (job.samples << 8);
}

void svfLane(FilterJob& job, FilterLaneData& d, dsp::SvfLane& lane) noexcept
{
    dsp::SvfFilter& f = job.state->clean;
    const int n = job.samples;
    const bool steady = svfSteady(f);
    d.steady = steady;
    rampValues(f.g, d.g, n, steady);
    rampValues(f.k1, d.k1, n, steady);
    rampValues(f.k2, d.k2, n, steady);
    const float* in = drivenInput(f.drive, job.buffer, d.in, n);
    lane = {in, d.g, d.k1, d.k2, &f.stage1.ic1eq, &f.stage1.ic2eq, &f.stage2.ic1eq, &f.stage2.ic2eq, job.buffer};
}

/** The coefficient caches as the one-channel process leaves them after its last sample. */
void svfFinish(FilterJob& job, const FilterLaneData& d) noexcept
{
    dsp::SvfFilter& f = job.state->clean;
    const int n = job.samples;
    if (n <= 0)
        return;
    const int last = d.steady ? 0 : n - 1;
    f.stage1.setCoefficients(d.g[last], d.k1[last]);
    if (f.mode == dsp::FilterMode::Lp24 || f.mode == dsp::FilterMode::Hp24)
        f.stage2.setCoefficients(d.g[last], d.k2[last]);
}

void ladderLane(FilterJob& job, FilterLaneData& d, dsp::LadderLane& lane) noexcept
{
    dsp::LadderFilter& f = job.state->ladder;
    const int n = job.samples;
    const bool steady = ladderSteady(f);
    d.steady = steady;
    rampValues(f.g, d.g, n, steady);
    rampValues(f.k, d.k1, n, steady);
    const float* in = drivenInput(f.drive, job.buffer, d.in, n);
    lane = {in, d.g, d.k1, f.s, job.buffer};
}

void ladderFinish(FilterJob& job, const FilterLaneData& d) noexcept
{
    dsp::LadderFilter& f = job.state->ladder;
    const int n = job.samples;
    if (n <= 0)
        return;
    const int last = d.steady ? 0 : n - 1;
    const double gNow = d.g[last], kNow = d.k1[last];
    if (gNow != f.cachedG || kNow != f.cachedK)
    {
        f.cachedG = gNow;
        f.cachedK = kNow;
        f.G = gNow / (1.0 + gNow);
        f.feedbackNorm = 1.0 / (1.0 + kNow * f.G * f.G * f.G * f.G);
    }
}

/** Runs every job: the lane models in groups of alike jobs, the others one by one. */
void runFilterJobs(FilterJob* jobs, int n, dsp::SimdPath path, FilterLaneData* data) noexcept
{
    constexpr int maxLanes = 4 * dsp::maxLaneGroups;
    const int width = dsp::laneBatch(path);
    int keys[maxFilterJobs];
    bool done[maxFilterJobs] = {};
    for (int j = 0; j < n; ++j)
    {
        keys[j] = laneKey(jobs[j]);
        if (keys[j] < 0)
        {
            jobs[j].state->processBlock(jobs[j].buffer, jobs[j].samples);
            done[j] = true;
        }
    }
    for (int j = 0; j < n; ++j)
    {
        if (done[j])
            continue;
        // The next group: this job and the following alike ones, up to what one kernel call takes.
        int members[maxLanes];
        int m = 0;
        for (int o = j; o < n && m < width; ++o)
            if (!done[o] && keys[o] == keys[j])
            {
                members[m++] = o;
                done[o] = true;
            }
        const bool clean = jobs[j].state->model == dsp::FilterModel::Clean;
        dsp::FilterRun run;
        run.samples = jobs[j].samples;
        if (clean)
        {
            const dsp::SvfFilter& f = jobs[j].state->clean;
            run.mode = f.mode;
            run.steady = (keys[j] & 1) != 0;
            dsp::SvfLane lanes[maxLanes];
            for (int l = 0; l < m; ++l)
                svfLane(jobs[members[l]], data[l], lanes[l]);
            dsp::runSvfLanes(path, lanes, m, run);
            for (int l = 0; l < m; ++l)
                svfFinish(jobs[members[l]], data[l]);
        }
        else
        {
            const dsp::LadderFilter& f = jobs[j].state->ladder;
            run.mode = f.mode;
            run.steady = (keys[j] & 1) != 0;
            run.levelCompensation = f.levelCompensation;
            dsp::LadderLane lanes[maxLanes];
            for (int l = 0; l < m; ++l)
                ladderLane(jobs[members[l]], data[l], lanes[l]);
            dsp::runLadderLanes(path, lanes, m, run);
            for (int l = 0; l < m; ++l)
                ladderFinish(jobs[members[l]], data[l]);
        }
    }
}

/** One run of a voice's filter section over a chunk: the voice's own configuration, or the
    incoming one during a crossfade. Prepared per voice, then each stage of the section runs over
    all runs of the chunk together, then the run is finished per voice. */
struct SectionRun
{
    const Voice* voice;
    const EngineParams* params;
    SectionRefs* refs;
    SectionConfig config;
    FilterParams filterParams[2];
    bool filtering;
    bool mono;
    bool present[2];
    bool hasDirect;
    int factor;
    int count;
    float* outLeft;
    float* outRight;
    float inputSum[2][2][chunk];
    float filterIn[2][2][chunk * maxFactor];
    float direct[2][chunk];

    int channels() const noexcept { return mono ? 1 : 2; }
    int filterCount() const noexcept { return count * factor; }
};

/** What one voice of the group keeps between the stages. */
struct VoiceItem
{
    Voice* voice;
    EngineParams* params;
    float* dryLeft;
    float* dryRight;
    float* sideA;
    float* sideB;
    SidePan pan{0.0f};
    bool fading;
    alignas(16) float left[chunk];
    alignas(16) float right[chunk];
    alignas(16) float incomingLeft[chunk];
    alignas(16) float incomingRight[chunk];
};
} // namespace

/** The storage of one chunk's voices and their section runs; allocated once per engine. */
struct VoiceRenderScratch
{
    VoiceItem items[SynthEngine::numVoices];
    SectionRun runs[maxSectionRuns];
    SectionRefs refs[maxSectionRuns];
    FilterJob jobs[maxFilterJobs];
    dsp::UpsampleLane upsample[maxFilterJobs];
    dsp::DecimateLane decimate[maxFilterJobs];
    FilterLaneData laneData[4 * dsp::maxLaneGroups];
    float dry[SynthEngine::numVoices][4][chunk]; // dry left, dry right, side A, side B of each voice
    SidePanCache pan;
    int runCount = 0;
    int upsampleCount = 0;
    int upsampleFactor[maxFilterJobs];
    dsp::UpsampleLane sorted[maxFilterJobs];
};

/** Renders a group of voices in stages: each voice's sources and filter inputs, then each
    stage of the filter section over all voices' runs at once (their recursions side by side as
    SIMD lanes), then each voice's amplitude and pan. Every voice computes what it would alone. */
struct VoiceRenderer
{
    /** Renders scratch.items[0 .. n). */
    static void render(SynthEngine& engine, int n, int count, bool blockStart) noexcept;

private:
    /** The first stages of a voice: the section configuration, the sources, the section runs' inputs. */
    static void prepareVoice(SynthEngine& engine, VoiceItem& item, int count, bool blockStart) noexcept;
    /** The amplitude envelope, the pan of the two sides and the crossfade between sections. */
    static void finishVoice(const SynthEngine& engine, VoiceItem& item, int count) noexcept;
};

namespace
{
/** The section's filter parameters: the voice's, with the switch, type, mode and polarity the
    configuration runs. */
void configuredFilters(const EngineParams& p, const SectionConfig& config, FilterParams (&out)[2]) noexcept
{
    for (int f = 0; f < 2; ++f)
    {
        out[f] = p.filter[f];
        out[f].on = config.on[f];
        out[f].type = config.type[f];
        out[f].mode = config.mode[f];
        out[f].combPolarity = config.polarity[f];
    }
}

/** The part of a section run before its filters: with both filters off the plain sum of the
    buses goes out at once; otherwise the inputs are summed, the channels settled, and the
    doubling into the filter rate is queued. */
void prepareSection(SectionRun& run, const Buses& base, const bool* used, dsp::UpsampleLane* upsample,
                    int& upsampleCount) noexcept
{
    const SectionConfig& config = run.config;
    const EngineParams& p = *run.params;
    const int count = run.count;
    run.filtering = config.on[0] || config.on[1];
    if (!run.filtering)
    {
        std::fill_n(run.outLeft, count, 0.0f);
        std::fill_n(run.outRight, count, 0.0f);
        for (int b = 0; b < numVoiceBuses; ++b)
            if (used[b])
            {
                addInto(run.outLeft, base[b][0], count);
                addInto(run.outRight, base[b][1], count);
            }
        return;
    }
    configuredFilters(p, config, run.filterParams);
    const int q = run.voice->filterOversampling;
    run.factor = q == 4 ? 4 : q == 2 ? 2 : 1;

    // Input 1 is FILTER 1 plus BOTH; input 2 is FILTER 2, plus BOTH when the filters run side by side.
    run.present[0] = used[busFilter1] || used[busBoth];
    run.present[1] = used[busFilter2] || (p.parallel && used[busBoth]);
    bool sidesEqual = true;
    for (int input = 0; input < 2; ++input)
    {
        if (!run.present[input])
            continue;
        float* sumLeft = run.inputSum[input][0];
        float* sumRight = run.inputSum[input][1];
        std::fill_n(sumLeft, count, 0.0f);
        std::fill_n(sumRight, count, 0.0f);
        const int own = input == 0 ? busFilter1 : busFilter2;
        if (used[own])
        {
            addInto(sumLeft, base[own][0], count);
            addInto(sumRight, base[own][1], count);
        }
        if (used[busBoth] && (input == 0 || p.parallel))
        {
            addInto(sumLeft, base[busBoth][0], count);
            addInto(sumRight, base[busBoth][1], count);
        }
        sidesEqual = sidesEqual && std::memcmp(sumLeft, sumRight, sizeof(float) * (size_t) count) == 0;
    }

    // While both channels have seen the same samples since the start their states are equal, and
    // the right channel is the left's copy: only the left runs. The first chunk that feeds the
    // sides differently hands the right channel the left's states, and both run from then on.
    SectionRefs& st = *run.refs;
    if (*st.mono && !sidesEqual)
    {
        matchRightFilterChannel(st);
        *st.mono = false;
    }
    run.mono = *st.mono;

    run.hasDirect = used[busDirect];
    if (run.hasDirect)
    {
        std::copy_n(base[busDirect][0], count, run.direct[0]);
        std::copy_n(base[busDirect][1], count, run.direct[1]);
    }

    for (int input = 0; input < 2; ++input)
        for (int c = 0; c < run.channels(); ++c)
        {
            float* out = run.filterIn[input][c];
            if (!run.present[input])
                std::fill_n(out, run.filterCount(), 0.0f);
            else if (run.factor == 1)
                std::copy_n(run.inputSum[input][c], count, out);
            else
                upsample[upsampleCount++] = {st.up8[input][c].prevIn.data(), st.up8[input][c].prevOut.data(),
                                             st.up5[input][c].prevIn.data(), st.up5[input][c].prevOut.data(),
                                             run.inputSum[input][c],         out};
        }
}

/** Sets filter `filter` of a run up for the chunk and queues its channels over `buffers`. */
void queueFilter(SectionRun& run, int filter, float (&buffers)[2][chunk * maxFactor], bool blockStart,
                 double sampleRate, FilterJob* jobs, int& jobCount) noexcept
{
    const VoiceFilterContext context{
        *run.params,       (float) (run.voice->note - 60 + run.params->pitchOffset) / 12.0f,
        run.refs->filters, sampleRate * run.factor,
        blockStart,        run.factor,
        run.count,         run.mono,
        run.filterParams};
    configureVoiceFilter(context, filter);
    for (int c = 0; c < run.channels(); ++c)
        jobs[jobCount++] = {&run.refs->filters[filter][c], buffers[c], run.filterCount()};
}

/** Queues the halving of a run's filtered input 1 back to the base rate. */
void queueDecimation(SectionRun& run, dsp::DecimateLane* decimate, int& decimateCount) noexcept
{
    SectionRefs& st = *run.refs;
    float* outs[2] = {run.outLeft, run.outRight};
    for (int c = 0; c < run.channels(); ++c)
    {
        if (run.factor == 1)
            std::copy_n(run.filterIn[0][c], run.count, outs[c]);
        else
            decimate[decimateCount++] = {st.halfBand[c].prevIn.data(), st.halfBand[c].prevOut.data(),
                                         st.decimator[c].s1.data(),    st.decimator[c].s2.data(),
                                         run.filterIn[0][c],           outs[c]};
    }
}

/** The end of a run: the right channel of a mono run, and the DIRECT bus. */
void finishSection(SectionRun& run) noexcept
{
    if (!run.filtering)
        return;
    if (run.mono)
        std::copy_n(run.outLeft, run.count, run.outRight);
    if (run.hasDirect)
    {
        addInto(run.outLeft, run.direct[0], run.count);
        addInto(run.outRight, run.direct[1], run.count);
    }
}
} // namespace

bool SynthEngine::oscillatorsPlaced(const Voice& voice, const EngineParams& p) const noexcept
{
    // PAN places the oscillators only while VIREN is off; with VIREN on the sides go to its point.
    if (p.virenOn)
        return false;
    for (int k = 0; k < EngineParams::numOscillators; ++k)
    {
        if (!p.osc[k].on)
            continue;
        // A modulated PAN keeps the placed buses even where it passes the middle.
        const int dest = panDestinations[k];
        if (p.osc[k].pan != 0.0f || (dest >= 0 && voice.destModulated[dest]))
            return true;
    }
    return false;
}

namespace
{
/** Queues one run of a voice's filter section, up to its filters. */
void addSectionRun(VoiceRenderScratch& scratch, VoiceItem& item, const VoiceBuses& buses, SectionRefs refs,
                   const SectionConfig& config, float* outLeft, float* outRight, int count) noexcept
{
    const int r = scratch.runCount++;
    scratch.refs[r] = refs;
    SectionRun& run = scratch.runs[r];
    run.voice = item.voice;
    run.params = item.params;
    run.refs = &scratch.refs[r];
    run.config = config;
    run.count = count;
    run.outLeft = outLeft;
    run.outRight = outRight;
    const int before = scratch.upsampleCount;
    prepareSection(run, config.placed ? buses.placed : buses.base, buses.used, scratch.upsample, scratch.upsampleCount);
    for (int u = before; u < scratch.upsampleCount; ++u)
        scratch.upsampleFactor[u] = run.factor;
}

/** The filter section's runs of a voice, up to its filters: its own configuration and, during a
    crossfade, the incoming one beside it on its own states. */
void addSectionRuns(VoiceRenderScratch& scratch, VoiceItem& item, const VoiceBuses& buses, int count) noexcept
{
    Voice& voice = *item.voice;
    addSectionRun(scratch, item, buses, ownSection(voice), voice.section, item.left, item.right, count);
    if (item.fading)
        addSectionRun(scratch, item, buses, incomingSection(voice), voice.incomingSection, item.incomingLeft,
                      item.incomingRight, count);
}
} // namespace

void VoiceRenderer::prepareVoice(SynthEngine& engine, VoiceItem& item, int count, bool blockStart) noexcept
{
    Voice& voice = *item.voice;
    const EngineParams& p = *item.params;
    const double sampleRate = engine.sampleRate;

    // The section configuration; a change under the sounding voice crossfades to it.
    takeSection(voice, wantedSection(p, engine.oscillatorsPlaced(voice, p)), blockStart, sampleRate);
    item.fading = voice.sectionFade > 0;

    // The sources, into the buses the sections read.
    VoiceBuses buses;
    buses.route(voice, p, count);
    item.pan = engine.renderScratch->pan.of(p.unisonSpread);
    renderOscillatorBuses({engine.mipTables, sampleRate, engine.controlPos}, voice, p, buses, count, blockStart);
    addSubToBuses(voice, p, buses, item.pan, sampleRate, count);
    addNoiseToBuses(engine.noiseState, voice, p, buses, item.pan, count);

    addSectionRuns(*engine.renderScratch, item, buses, count);
}

namespace
{
/** A voice's sides under its envelope: added into the dry pair through the side pan, and as they
    are for the spatial renderer. The buffers are distinct and the pan is a copy, so the loop runs
    as vector code (the same operations per sample). */
void panSides(SidePan pan, const float* __restrict envelope, const float* __restrict left,
              const float* __restrict right, float* __restrict dryLeft, float* __restrict dryRight,
              float* __restrict sideA, float* __restrict sideB, int count) noexcept
{
    for (int n = 0; n < count; ++n)
    {
        const float e = envelope[n] * 0.5f;
        const float l = left[n], r = right[n];
        dryLeft[n] += (pan.leftOfA * l + pan.leftOfB * r) * e;
        dryRight[n] += (pan.rightOfA * l + pan.rightOfB * r) * e;
        sideA[n] = e * l;
        sideB[n] = e * r;
    }
}
} // namespace

void VoiceRenderer::finishVoice(const SynthEngine& engine, VoiceItem& item, int count) noexcept
{
    const double sampleRate = engine.sampleRate;
    Voice& voice = *item.voice;
    const SidePan& pan = item.pan;
    const bool fading = item.fading;
    VoiceItem& s = item;
    float* const dryLeft = item.dryLeft;
    float* const dryRight = item.dryRight;
    float* const sideA = item.sideA;
    float* const sideB = item.sideB;

    // 5. Amplitude envelope, the pan of the two sides (placed buses are panned already), and the
    // sides for the spatial renderer.
    float envelope[chunk];
    voice.ampEnv.render(envelope, count);
    if (!fading && !voice.section.placed)
    {
        panSides(pan, envelope, s.left, s.right, dryLeft, dryRight, sideA, sideB, count);
        return;
    }

    // Dry pair of one section's output: the side pan, or as it is when the buses were placed.
    auto dryOf = [&pan](bool placed, float l, float r, float& outLeft, float& outRight) noexcept
    {
        if (placed)
        {
            outLeft = l;
            outRight = r;
        }
        else
        {
            outLeft = pan.leftOfA * l + pan.leftOfB * r;
            outRight = pan.rightOfA * l + pan.rightOfB * r;
        }
    };
    const int length = sectionFadeLength(sampleRate);
    for (int n = 0; n < count; ++n)
    {
        const float e = envelope[n] * 0.5f;
        float l = s.left[n], r = s.right[n];
        float dl, dr;
        dryOf(voice.section.placed, l, r, dl, dr);
        if (fading)
        {
            // Linear: the two configurations play the same notes, mostly in phase.
            const float w = std::min(1.0f, (float) (length - voice.sectionFade + n + 1) / (float) length);
            float il, ir;
            dryOf(voice.incomingSection.placed, s.incomingLeft[n], s.incomingRight[n], il, ir);
            dl += (il - dl) * w;
            dr += (ir - dr) * w;
            l += (s.incomingLeft[n] - l) * w;
            r += (s.incomingRight[n] - r) * w;
        }
        dryLeft[n] += dl * e;
        dryRight[n] += dr * e;
        sideA[n] = e * l;
        sideB[n] = e * r;
    }
    if (fading)
    {
        voice.sectionFade = std::max(0, voice.sectionFade - count);
        if (voice.sectionFade == 0)
            finishSectionFade(voice);
    }
}

void VoiceRenderer::render(SynthEngine& engine, int n, int count, bool blockStart) noexcept
{
    VoiceRenderScratch& scratch = *engine.renderScratch;
    const dsp::SimdPath path = dsp::activeSimdPath();
    scratch.runCount = 0;
    scratch.upsampleCount = 0;
    for (int i = 0; i < n; ++i)
        prepareVoice(engine, scratch.items[i], count, blockStart);
    SectionRun* const runs = scratch.runs;
    const int runCount = scratch.runCount;

    // Into the filter rate, the runs of each factor together.
    for (int factor : {2, 4})
    {
        int m = 0;
        for (int u = 0; u < scratch.upsampleCount; ++u)
            if (scratch.upsampleFactor[u] == factor)
                scratch.sorted[m++] = scratch.upsample[u];
        dsp::runUpsampleLanes(path, scratch.sorted, m, count, factor);
    }

    // The first filter stage: filter 1, and filter 2 beside it when they run in parallel; then
    // the second stage of a serial section: filter 2 over filter 1's output plus input 2.
    int jobCount = 0;
    for (int r = 0; r < runCount; ++r)
    {
        SectionRun& run = runs[r];
        if (!run.filtering)
            continue;
        if (run.config.on[0])
            queueFilter(run, 0, run.filterIn[0], blockStart, engine.sampleRate, scratch.jobs, jobCount);
        if (run.params->parallel && run.config.on[1])
            queueFilter(run, 1, run.filterIn[1], blockStart, engine.sampleRate, scratch.jobs, jobCount);
    }
    runFilterJobs(scratch.jobs, jobCount, path, scratch.laneData);
    jobCount = 0;
    for (int r = 0; r < runCount; ++r)
    {
        SectionRun& run = runs[r];
        if (!run.filtering)
            continue;
        if (run.params->parallel)
        {
            const float blend = run.params->filterBlend;
            for (int c = 0; c < run.channels(); ++c)
                for (int i = 0; i < run.filterCount(); ++i)
                    run.filterIn[0][c][i] = (1.0f - blend) * run.filterIn[0][c][i] + blend * run.filterIn[1][c][i];
            continue;
        }
        for (int c = 0; c < run.channels(); ++c)
            addInto(run.filterIn[0][c], run.filterIn[1][c], run.filterCount());
        if (run.config.on[1])
            queueFilter(run, 1, run.filterIn[0], blockStart, engine.sampleRate, scratch.jobs, jobCount);
    }
    runFilterJobs(scratch.jobs, jobCount, path, scratch.laneData);

    // Back to the base rate, the runs of each factor together.
    for (int factor : {2, 4})
    {
        int m = 0;
        for (int r = 0; r < runCount; ++r)
            if (runs[r].filtering && runs[r].factor == factor)
                queueDecimation(runs[r], scratch.decimate, m);
        dsp::runDecimateLanes(path, scratch.decimate, m, count, factor);
    }
    for (int r = 0; r < runCount; ++r)
    {
        if (runs[r].filtering && runs[r].factor == 1)
        {
            int none = 0;
            queueDecimation(runs[r], scratch.decimate, none);
        }
        finishSection(runs[r]);
    }

    for (int i = 0; i < n; ++i)
        finishVoice(engine, scratch.items[i], count);
}

std::shared_ptr<VoiceRenderScratch> SynthEngine::makeVoiceRenderScratch()
{
    return std::make_shared<VoiceRenderScratch>();
}

void SynthEngine::renderVoice(Voice& voice, EngineParams& p, float* dryLeft, float* dryRight, float* sideA,
                              float* sideB, int count, bool blockStart) noexcept
{
    VoiceItem& item = renderScratch->items[0];
    item.voice = &voice;
    item.params = &p;
    item.dryLeft = dryLeft;
    item.dryRight = dryRight;
    item.sideA = sideA;
    item.sideB = sideB;
    VoiceRenderer::render(*this, 1, count, blockStart);
}

bool SynthEngine::silenceIfBroken(Voice& voice, const float* dryLeft, const float* dryRight, const float* sideA,
                                  const float* sideB, int count, bool dryNeeded, bool spatialNeeded) noexcept
{
    // A voice whose state turned to NaN or infinity would sound so until it ends, and its filter
    // states would carry it into its next note: it stops at once, and its next start clears them.
    // Its last sample tells, as every later output of a broken state is broken too.
    if (count <= 0)
        return false;
    float last = 0.0f;
    if (dryNeeded)
        last += dryLeft[count - 1] + dryRight[count - 1];
    if (spatialNeeded)
        last += sideA[count - 1] + sideB[count - 1];
    if (std::isfinite(last))
        return false;
    voice.ampEnv.stage = EnvelopeStage::Idle;
    voice.ampEnv.level = 0.0f;
    voice.note = -1;
    voice.held = false;
    return true;
}

void SynthEngine::renderSoundingVoices(float* dryLeftSum, float* dryRightSum, float* sideASum, float* sideBSum,
                                       int count, bool blockStart, bool dryNeeded, bool spatialNeeded) noexcept
{
    VoiceRenderScratch& scratch = *renderScratch;
    int n = 0;
    for (int v = 0; v < numVoices; ++v)
    {
        Voice& voice = voices[(size_t) v];
        if (!voice.isSounding())
            continue;
        VoiceItem& item = scratch.items[n];
        float(&out)[4][chunk] = scratch.dry[n];
        ++n;
        std::fill_n(out[0], chunk, 0.0f);
        std::fill_n(out[1], chunk, 0.0f);
        item.voice = &voice;
        item.params = &(*voiceParams)[(size_t) v];
        item.dryLeft = out[0];
        item.dryRight = out[1];
        item.sideA = out[2];
        item.sideB = out[3];
    }
    // With no voice sounding the stages have nothing to run: an idle instance pays no pass over
    // them (their lane dispatch costs something on the vector paths even when empty).
    if (n == 0)
        return;
    VoiceRenderer::render(*this, n, count, blockStart);
    // The sums in voice order, as each voice rendered alone would add them.
    for (int i = 0; i < n; ++i)
    {
        const VoiceItem& item = scratch.items[i];
        if (silenceIfBroken(*item.voice, item.dryLeft, item.dryRight, item.sideA, item.sideB, count, dryNeeded,
                            spatialNeeded))
            continue;
        if (dryNeeded)
        {
            juce::FloatVectorOperations::add(dryLeftSum, item.dryLeft, count);
            juce::FloatVectorOperations::add(dryRightSum, item.dryRight, count);
        }
        if (spatialNeeded)
        {
            juce::FloatVectorOperations::add(sideASum, item.sideA, count);
            juce::FloatVectorOperations::add(sideBSum, item.sideB, count);
        }
    }
}
} // namespace vf::synth
