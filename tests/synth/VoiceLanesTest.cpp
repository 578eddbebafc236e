// The filter section's SIMD lanes: every path (one lane, SSE2's two, AVX2's four where the
// processor has it; several groups of each side by side) renders bit for bit what the one-channel
// code renders.
#include "core/VirenFluxProcessor.h"
#include "support/SimdPaths.h"
#include "support/TestEnvironment.h"

#include "dsp/Decimator2x.h"
#include "dsp/HalfBandFilter.h"
#include "dsp/Lanes.h"
#include "dsp/SimdPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using vf::dsp::SimdPath;
using vf::test::sameBits;
using PathGuard = vf::test::SimdPathGuard;

// ---------------------------------------------------------------------------------------------
// The resampling kernels against HalfBandFilter and Decimator2x, for lane counts that fill no,
// one and several steps of every width, each lane with its own state and input.

TEST(VoiceLanes, ResamplingLanesMatchTheOneChannelFiltersOnEveryPath)
{
    // A fixed seed gives every run the same noise, so a failing combination can be reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // Each path simdPathsHere returns for this machine is tried against every lane count, factor
    // and chunk length below.
    for (SimdPath path : vf::test::simdPathsHere())
        for (int lanes : {1, 3, 5, 9, 19})
            for (int factor : {2, 4})
                for (int count : {32, 7}) // a whole chunk, and one that ends between tiles
                {
                    // The trace names the combination, so a failed assertion shows which path,
                    // lane count, factor and count broke.
                    SCOPED_TRACE(std::string(vf::dsp::simdPathName(path)) + " lanes " + std::to_string(lanes) +
                                 " factor " + std::to_string(factor) + " count " + std::to_string(count));
                    // Every state exists twice: one copy is run by the lane kernels and one by the
                    // one-channel reference calls. Both start default-constructed, so their
                    // histories begin equal.
                    std::vector<vf::dsp::HalfBandFilter<8>> up8(lanes), refUp8(lanes);
                    // up5 is the second upsampling stage, used only at factor 4; down5 is the
                    // matching first halving stage on the way down.
                    std::vector<vf::dsp::HalfBandFilter<5>> up5(lanes), refUp5(lanes), down5(lanes), refDown5(lanes);
                    std::vector<vf::dsp::Decimator2x> dec(lanes), refDec(lanes);
                    std::vector<std::vector<float>> in(lanes, std::vector<float>(count)), up(lanes), refUp(lanes),
                        out(lanes, std::vector<float>(count)), refOut(lanes, std::vector<float>(count));
                    // The lane records hold raw pointers into the vectors above. They are rebuilt
                    // each round after up[l].assign has sized the buffers, because up is empty
                    // before the first round.
                    std::vector<vf::dsp::UpsampleLane> upLanes;
                    std::vector<vf::dsp::DecimateLane> downLanes;
                    // Three rounds run on the same filter objects, so the later rounds check that
                    // the kernels carry their history across calls exactly as the reference
                    // filters do.
                    for (int round = 0; round < 3; ++round)
                    {
                        upLanes.clear();
                        downLanes.clear();
                        for (int l = 0; l < lanes; ++l)
                        {
                            // Each lane's noise is scaled by its index plus one, so a lane that
                            // read another lane's input or state would give different numbers.
                            for (float& x : in[(size_t) l])
                                x = noise(rng) * (float) (l + 1);
                            // The upsampled length is count times factor; for example, count 7 at
                            // factor 4 gives 28 samples.
                            up[(size_t) l].assign((size_t) (count * factor), 0.0f);
                            refUp[(size_t) l].assign((size_t) (count * factor), 0.0f);
                            upLanes.push_back({up8[(size_t) l].prevIn.data(), up8[(size_t) l].prevOut.data(),
                                               up5[(size_t) l].prevIn.data(), up5[(size_t) l].prevOut.data(),
                                               in[(size_t) l].data(), up[(size_t) l].data()});
                            // The reference: one channel, one sample at a time.
                            std::vector<float> half(2 * count);
                            // At factor 2 the first stage writes straight into refUp. At factor 4
                            // it writes 2 * count samples into half, which the second stage
                            // doubles again: for count 7, half holds 14 and refUp 28.
                            float* first = factor == 2 ? refUp[(size_t) l].data() : half.data();
                            for (int i = 0; i < count; ++i)
                                refUp8[(size_t) l].upsample(in[(size_t) l][(size_t) i], first[2 * i], first[2 * i + 1]);
                            if (factor == 4)
                                for (int i = 0; i < 2 * count; ++i)
                                    refUp5[(size_t) l].upsample(half[(size_t) i], refUp[(size_t) l][(size_t) (2 * i)],
                                                                refUp[(size_t) l][(size_t) (2 * i + 1)]);
                        }
                        // All lanes are upsampled in one call on the chosen path, each lane with
                        // its own state pointers.
                        vf::dsp::runUpsampleLanes(path, upLanes.data(), lanes, count, factor);
                        for (int l = 0; l < lanes; ++l)
                        {
                            // The comparison is bit for bit. ASSERT ends the test at the first
                            // mismatch, because the decimation below takes up[l] as its input.
                            ASSERT_TRUE(sameBits(up[(size_t) l], refUp[(size_t) l])) << "upsampled lane " << l;
                            // The reference decimates a copy of refUp. After the assertion above,
                            // refUp equals up bit for bit, so both decimations start from the same
                            // samples.
                            std::vector<float> scratch = refUp[(size_t) l];
                            // The factor-4 halving writes sample i from the pair at 2i and 2i + 1,
                            // in place. This works because i never exceeds 2i, so no pair is
                            // overwritten before it is read.
                            if (factor == 4)
                                for (int i = 0; i < 2 * count; ++i)
                                    scratch[(size_t) i] = refDown5[(size_t) l].decimate(scratch[(size_t) (2 * i)],
                                                                                        scratch[(size_t) (2 * i + 1)]);
                            // The final halving writes count samples into refOut.
                            refDec[(size_t) l].processBlock(scratch.data(), refOut[(size_t) l].data(), count);
                            // The decimating lanes take the lane path's own upsampled output
                            // up[l], not the reference copy.
                            downLanes.push_back({down5[(size_t) l].prevIn.data(), down5[(size_t) l].prevOut.data(),
                                                 dec[(size_t) l].s1.data(), dec[(size_t) l].s2.data(),
                                                 up[(size_t) l].data(), out[(size_t) l].data()});
                        }
                        // Both filter stages of every lane are decimated in one call; at factor 2
                        // the down5 states are passed but the test does not check them.
                        vf::dsp::runDecimateLanes(path, downLanes.data(), lanes, count, factor);
                        for (int l = 0; l < lanes; ++l)
                            ASSERT_TRUE(sameBits(out[(size_t) l], refOut[(size_t) l])) << "decimated lane " << l;
                    }
                }
}

// ---------------------------------------------------------------------------------------------
// Whole renders: every filter type and quality, serial and parallel, gliding and driven
// settings, stereo sides, placed oscillators, section crossfades, voices that start and stop
// inside a chunk. Each path must give the scalar path's samples exactly.

/** A processor at 48 kHz whose parameters are set by plain value. */
struct Rig
{
    // The block size of 2048 covers the longest renderInto call in playChords, which is 2000
    // samples.
    Rig() { processor.prepareToPlay(48000.0, 2048); }

    void set(const juce::String& id, float plain)
    {
        // An unknown id fails the test through the ASSERT. convertTo0to1 maps the plain value onto
        // the parameter's normalised range before it is set.
        auto* p = processor.parameters.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    VirenFluxProcessor processor;
};

// setup runs once on a fresh Rig; play then appends that case's stereo output to the vector.
struct RenderCase
{
    std::string name;
    std::function<void(Rig&)> setup;
    std::function<void(Rig&, std::vector<float>&)> play;
};

// Each call renders into a new, zeroed two-channel buffer. It copies the MIDI because processBlock
// takes a non-const buffer, then appends the left channel and then the right.
void renderInto(Rig& rig, int samples, const juce::MidiBuffer& midi, std::vector<float>& out)
{
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    juce::MidiBuffer copy(midi);
    rig.processor.processBlock(buffer, copy);
    for (int c = 0; c < 2; ++c)
        out.insert(out.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + samples);
}

/** Chords that start and end inside chunks, with a change of the section between them. */
void playChords(Rig& rig, std::vector<float>& out, const std::function<void()>& change)
{
    juce::MidiBuffer midi;
    // Eleven notes, 40, 43 and so on up to 70, start at offsets 7, 20 and so on up to 137, with
    // velocities from 60 to 110.
    for (int n = 0; n < 11; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 3 * n, (juce::uint8)(60 + 5 * n)), 7 + 13 * n);
    renderInto(rig, 500, midi, out);
    midi.clear();
    // This releases notes 40, 46, 52, 58 and 64 (every other chord note) at offsets 3 to 119,
    // while a new note, 90, starts at 45.
    for (int n = 0; n < 5; ++n)
        midi.addEvent(juce::MidiMessage::noteOff(1, 40 + 6 * n), 3 + 29 * n);
    midi.addEvent(juce::MidiMessage::noteOn(1, 90, (juce::uint8) 100), 45);
    renderInto(rig, 333, midi, out);
    // The change falls between two blocks, and the 700 samples after it hold no MIDI, so its
    // effect on the sounding notes is what gets rendered.
    if (change)
        change();
    renderInto(rig, 700, {}, out);
    midi.clear();
    // Every note is released at offset 17, and 2000 samples follow so the releases run out.
    for (int n = 0; n < 128; ++n)
        midi.addEvent(juce::MidiMessage::noteOff(1, n), 17);
    renderInto(rig, 2000, midi, out);
}

void bothFilters(Rig& rig, float type1, float type2)
{
    rig.set("flt2_on", 1.0f);
    rig.set("flt1_type", type1);
    rig.set("flt2_type", type2);
    rig.set("flt1_reso", 60.0f);
    rig.set("flt2_reso", 35.0f);
    rig.set("flt1_cutoff", 1500.0f);
    rig.set("flt2_cutoff", 5000.0f);
    rig.set("osca_unison", 3.0f); // the two sides differ: both channels run
    rig.set("oscb_on", 1.0f);
    rig.set("oscb_dest", 2.0f); // BOTH
    rig.set("oscc_on", 1.0f);
    rig.set("oscc_dest", 1.0f); // FILTER 2
}

std::vector<RenderCase> renderCases()
{
    std::vector<RenderCase> cases;
    cases.push_back(
        {"default sound", [](Rig&) {}, [](Rig& rig, std::vector<float>& out) { playChords(rig, out, {}); }});
    // The loop index is passed as the plain type value. The second filter gets the next type round
    // the list: for example, COMB (2) pairs with FORMANT (3), and FORMANT pairs with CLEAN (0).
    const char* types[] = {"CLEAN", "LADDER", "COMB", "FORMANT"};
    for (int type = 0; type < 4; ++type)
        for (int quality = 0; quality < 3; ++quality)
            for (int parallel = 0; parallel < 2; ++parallel)
            {
                cases.push_back({std::string(types[type]) +
                                     (quality == 0   ? " ECO"
                                      : quality == 1 ? " NORMAL"
                                                     : " HIGH") +
                                     (parallel ? " parallel" : " serial"),
                                 [=](Rig& rig)
                                 {
                                     rig.set("quality", (float) quality);
                                     rig.set("flt_route", (float) parallel);
                                     bothFilters(rig, (float) type, (float) ((type + 1) % 4));
                                     // Modes vary with type and quality: for LADDER at HIGH,
                                     // filter 1 gets (1 + 2) % 6 = 3 and filter 2 gets (1 + 2 + 3)
                                     // % 6 = 0.
                                     rig.set("flt1_mode", (float) ((type + quality) % 6));
                                     rig.set("flt2_mode", (float) ((type + quality + 3) % 6));
                                     rig.set("flt1_env_amt", 40.0f); // the cutoff glides every block
                                     // Filter 2's drive is on only at NORMAL quality.
                                     rig.set("flt2_drive", quality == 1 ? 50.0f : 0.0f);
                                 },
                                 [](Rig& rig, std::vector<float>& out) { playChords(rig, out, {}); }});
            }
    for (int mode = 0; mode < 6; ++mode)
    {
        cases.push_back({"CLEAN and LADDER, steady, mode " + std::to_string(mode),
                         [=](Rig& rig)
                         {
                             bothFilters(rig, 0.0f, 1.0f);
                             // The six steady cases cycle through the three qualities twice, with
                             // drive only in mode 2.
                             rig.set("quality", (float) (mode % 3));
                             rig.set("flt1_mode", (float) mode);
                             rig.set("flt2_mode", (float) mode);
                             rig.set("flt1_drive", mode == 2 ? 30.0f : 0.0f);
                         },
                         [](Rig& rig, std::vector<float>& out) { playChords(rig, out, {}); }});
    }
    cases.push_back({"placed oscillators and section crossfades",
                     [](Rig& rig)
                     {
                         bothFilters(rig, 1.0f, 0.0f);
                         rig.set("quality", 2.0f);
                     },
                     [](Rig& rig, std::vector<float>& out)
                     {
                         playChords(rig, out,
                                    [&rig]
                                    {
                                        rig.set("flt1_type", 0.0f); // LADDER to CLEAN under the notes
                                        rig.set("flt2_on", 0.0f);
                                        rig.set("osca_pan", -60.0f); // the buses become placed
                                    });
                     }});
    cases.push_back({"filters switched on under sounding notes", [](Rig& rig) { rig.set("flt1_on", 0.0f); },
                     [](Rig& rig, std::vector<float>& out)
                     {
                         playChords(rig, out,
                                    [&rig]
                                    {
                                        rig.set("flt1_on", 1.0f);
                                        rig.set("flt1_type", 1.0f);
                                    });
                     }});
    return cases;
}

TEST(VoiceLanes, EveryPathRendersTheScalarPathsSamples)
{
    vf::test::ScopedTemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juceInit;
    PathGuard guard;
    // This loop makes 33 cases: the default sound, 24 type, quality and routing combinations, six
    // modes, and two cases with changes.
    for (const auto& c : renderCases())
    {
        SCOPED_TRACE(c.name);
        std::vector<float> reference;
        // The reference is taken from the scalar pass, so scalar must come first in
        // simdPathsHere's order. Otherwise, reference would still be empty when another path is
        // compared.
        for (SimdPath path : vf::test::simdPathsHere())
        {
            // forceSimdPath returns the path it set, so this checks that each listed path is
            // accepted as asked.
            ASSERT_EQ(vf::dsp::forceSimdPath(path), path);
            // A new Rig for each path means no voice or filter state carries from one path's
            // render into the next.
            Rig rig;
            c.setup(rig);
            std::vector<float> out;
            c.play(rig, out);
            if (path == SimdPath::scalar)
            {
                reference = out;
                float peak = 0.0f;
                for (float x : out)
                    peak = std::max(peak, std::abs(x));
                // Silence would match on every path, so the scalar render must reach a peak above
                // 1e-3 for the comparison to mean anything.
                EXPECT_GT(peak, 1.0e-3f) << "the case sounds";
            }
            else
            {
                EXPECT_TRUE(sameBits(out, reference)) << vf::dsp::simdPathName(path);
            }
        }
    }
}

TEST(VoiceLanes, ThePathCanBeForcedOnlyToOneThisProcessorRuns)
{
    PathGuard guard;
    EXPECT_EQ(vf::dsp::forceSimdPath(SimdPath::scalar), SimdPath::scalar);
    EXPECT_EQ(vf::dsp::forceSimdPath(SimdPath::sse2), SimdPath::sse2);
    // Asking for AVX2 returns the widest path this processor runs. That path must be the best one
    // and must have 4 lanes if it is AVX2, or 2 otherwise.
    const SimdPath widest = vf::dsp::forceSimdPath(SimdPath::avx2);
    EXPECT_EQ(widest, vf::dsp::bestSimdPath());
    EXPECT_EQ(vf::dsp::simdLanes(widest), widest == SimdPath::avx2 ? 4 : 2);
}
} // namespace
