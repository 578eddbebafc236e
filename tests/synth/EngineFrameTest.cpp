/*
 * Runs the synth engine through EngineRig and reads its inner state through EngineProbe to check
 * how blocks are framed. Audio runs in control blocks of 32 samples whose clock carries across
 * host blocks of any size. MIDI and the block input's XY and held-key events are taken at their
 * offsets. Channel controllers, the engine's own beat clock, unusable sample rates and extra
 * output channels each follow fixed rules. The later tests follow the Viren point, whose sides
 * take knobs, unison, modulation rows, arpeggiator steps and the delay's move figure, and glide
 * toward them by exp(−32/24) of the distance per control block.
 */
#include "EngineProbe.h"
#include "support/FxRackProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using vf::synth::EngineProbe;
using vf::synth::EnvelopeStage;
using vf::test::EngineRig;

/** A global free-running LFO moves its phase once per control update, so its phase counts them. */
struct CountingRig : EngineRig
{
    // The period is in seconds, so at 48 kHz each control update of 32 samples moves the phase by
    // 32 / 48000 / 20 ≈ 3.3e-5.
    static constexpr double period = 20.0;
    static constexpr double stepPerUpdate = 32.0 / 48000.0 / period;

    // LFO 1 is made global and unsynced, so one phase counts control updates for the whole engine.
    CountingRig()
    {
        set("lfo1_voice", 1.0f);
        set("lfo1_sync", 0.0f);
        set("lfo1_period", (float) period);
    }

    // Rounds phase / step to a whole count. Over the 727 samples the clock test renders, the phase
    // stays near 0.0008, far from a cycle, so no wrap can hide updates.
    int controlUpdates() const { return (int) std::lround(EngineProbe::globalLfo(*engine, 0).phase / stepPerUpdate); }
};

TEST(EngineFrameTest, ControlClockRunsAcrossBlocksOfAnySize)
{
    CountingRig rig;
    int total = 0;
    // Blocks shorter than, equal to and longer than 32 samples, plus a block of none.
    for (int block : {40, 30, 1, 37, 5, 63, 32, 0, 7, 512})
    {
        rig.render(block);
        total += block;
        // An update runs at the start of each control block. After the first 40 samples the clock
        // sits at 40 % 32 = 8, and two updates have run, at 0 and 32: (40 + 31) / 32 = 2.
        EXPECT_EQ(EngineProbe::controlPos(*rig.engine), total % 32) << "after " << total;
        EXPECT_EQ(rig.controlUpdates(), (total + 31) / 32) << "after " << total;
    }

    // Preparing again restarts the clock.
    rig.engine->prepare(48000.0);
    // The same engine, prepared again, starts at position 0.
    EXPECT_EQ(EngineProbe::controlPos(*rig.engine), 0);
}

TEST(EngineFrameTest, BlockSizesDoNotChangeTheResult)
{
    // Notes, controllers and a pitch bend at odd places, with rows that let a global LFO, the
    // mod wheel and a macro move global destinations every control block.
    juce::MidiMessageSequence events;
    events.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 5);
    events.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 77);
    events.addEvent(juce::MidiMessage::pitchWheel(1, 12000), 300);
    events.addEvent(juce::MidiMessage::noteOn(2, 67, (juce::uint8) 90), 301);
    events.addEvent(juce::MidiMessage::noteOff(1, 60), 1000);
    events.addEvent(juce::MidiMessage::channelPressureChange(1, 99), 1501);

    // Renders 2048 samples in host blocks of blockSize, giving each block only its own events,
    // shifted to the block's start. It returns the audio together with the snapshot's 192
    // destination values, its 8 LFO values, the output gain and the pitch bend.
    auto run = [&events](int blockSize)
    {
        CountingRig rig;
        // A fast LFO, a macro and nonzero row amounts make the destinations move within a few
        // control blocks.
        rig.set("lfo1_period", 0.1f);
        rig.set("macro2", 40.0f);
        rig.set("mod01_amt", 50.0f);
        rig.set("mod02_amt", -30.0f);
        rig.set("mod03_amt", 100.0f);
        rig.extra.mod[0] = {"LFO1", "viren_x", true, 0.3f, true};
        rig.extra.mod[1] = {"MOD WHEEL", "fx_reverb_size", false, 0.0f, true};
        rig.extra.mod[2] = {"PITCH BEND", "space", true, 0.0f, true};
        rig.extra.mod[3] = {"MACRO2", "out", false, 0.0f, true};
        rig.set("mod04_amt", -20.0f);
        rig.compile();

        const int total = 2048;
        juce::AudioBuffer<float> audio(2, total);
        for (int start = 0; start < total; start += blockSize)
        {
            // The last block is shorter when 2048 is not a multiple of the size: with 37, 55 full
            // blocks end at 2035 and a block of 13 follows.
            const int n = std::min(blockSize, total - start);
            juce::MidiBuffer midi;
            for (const auto* e : events)
            {
                const int at = (int) e->message.getTimeStamp();
                // The range is half-open, so each event lands in exactly one block. With size 37,
                // the event at 300 goes to the block starting at 296, at offset 4.
                if (at >= start && at < start + n)
                    midi.addEvent(e->message, at - start);
            }
            juce::AudioBuffer<float> block(2, n);
            rig.engine->render(block, midi);
            for (int c = 0; c < 2; ++c)
                audio.copyFrom(c, start, block, c, 0, n);
        }
        const auto& snapshot = rig.engine->latestUiSnapshot();
        std::vector<float> state(snapshot.destValue, snapshot.destValue + 192);
        state.insert(state.end(), snapshot.lfo, snapshot.lfo + 8);
        state.push_back(EngineProbe::output(*rig.engine).outGain);
        state.push_back(EngineProbe::controllers(*rig.engine).pitchBend);
        return std::make_pair(audio, state);
    };

    // Sizes 1 and 37 must match the 512 run exactly, with no tolerance, so any dependence on where
    // the host cuts the stream shows.
    const auto reference = run(512);
    for (int blockSize : {1, 37})
    {
        const auto other = run(blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 2048; ++i)
                ASSERT_EQ(other.first.getSample(c, i), reference.first.getSample(c, i)) << blockSize << " " << i;
        EXPECT_EQ(other.second, reference.second) << blockSize;
    }
    // Index 125 is one of the destination values. A zero there would mean the runs could agree
    // only because nothing moved.
    EXPECT_GT(reference.second[125], 0.0f) << "the rows did move something";
}

TEST(EngineFrameTest, PitchBendAndControllersAreStoredPerChannel)
{
    struct Case
    {
        int bend14;
        float expected;
    };
    // The expected values fit (value − 8192) / 8191 with the bottom held at −1. 0x3FFF gives 8191
    // / 8191 = 1, and 0x1000 gives −4096 / 8191. 0x0000 would give −8192 / 8191, yet exactly −1 is
    // expected.
    const Case cases[] = {{0x2000, 0.0f}, {0x3FFF, 1.0f}, {0x0000, -1.0f}, {0x1000, -4096.0f / 8191.0f}};
    for (const auto& c : cases)
    {
        EngineRig rig;
        juce::MidiBuffer midi;
        // Sent on channel 3, so both the engine-wide value and the one kept for channel 3 are
        // checked.
        midi.addEvent(juce::MidiMessage::pitchWheel(3, c.bend14), 0);
        rig.render(32, midi);
        const auto ctl = EngineProbe::controllers(*rig.engine);
        EXPECT_EQ(ctl.pitchBend, c.expected) << c.bend14;
        EXPECT_EQ(ctl.bendOf3, c.expected) << c.bend14;
    }

    EngineRig rig;
    juce::MidiBuffer midi;
    // Controller 1 is read as the mod wheel and controller 74 as slide, each scaled by 1/127, so
    // 127 gives 1.
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 1, 127), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 74, 64), 3);
    midi.addEvent(juce::MidiMessage::channelPressureChange(3, 32), 9);
    midi.addEvent(juce::MidiMessage::controllerEvent(3, 7, 5), 9); // not a controller the engine reads
    rig.render(16, midi);
    const auto ctl = EngineProbe::controllers(*rig.engine);
    EXPECT_EQ(ctl.modWheel, 1.0f);
    EXPECT_EQ(ctl.slide, 64.0f / 127.0f);
    EXPECT_EQ(ctl.slideOf3, 64.0f / 127.0f);
    EXPECT_EQ(ctl.channelPressure, 32.0f / 127.0f);
    EXPECT_EQ(ctl.pressureOf3, 32.0f / 127.0f);
}

TEST(EngineFrameTest, AllNotesOffReleasesEveryEnvelopeAndPolyPressureReachesTheKey)
{
    // Controllers 120 and 123 must each release every voice.
    for (int controller : {120, 123})
    {
        EngineRig rig;
        const auto p = EngineProbe::readParameters(*rig.engine);
        EngineProbe::startVoice(*rig.engine, 0, 60, 1.0f, 1, p);
        EngineProbe::startVoice(*rig.engine, 5, 64, 1.0f, 2, p);

        juce::MidiBuffer midi;
        // Only voice 5, which holds key 64, takes the pressure, at 100 / 127 ≈ 0.787. The pressure
        // stays after the release at offset 10.
        midi.addEvent(juce::MidiMessage::aftertouchChange(1, 64, 100), 0);
        // Sent on channel 4, and every envelope of both started voices must still go to release.
        midi.addEvent(juce::MidiMessage::controllerEvent(4, controller, 0), 10);
        rig.render(64, midi);

        auto& a = EngineProbe::voice(*rig.engine, 0);
        auto& b = EngineProbe::voice(*rig.engine, 5);
        EXPECT_EQ(a.pressure, 0.0f);
        EXPECT_EQ(b.pressure, 100.0f / 127.0f);
        for (auto* v : {&a, &b})
        {
            EXPECT_FALSE(v->held);
            EXPECT_EQ(v->ampEnv.stage, EnvelopeStage::Release);
            for (const auto& env : v->modEnv)
                EXPECT_EQ(env.stage, EnvelopeStage::Release);
        }
    }
}

TEST(EngineFrameTest, ChangingToMonoSeedsTheNoteStackOldestFirst)
{
    EngineRig rig;
    const auto p = EngineProbe::readParameters(*rig.engine);
    // Voices are started out of index order, 67 in voice 7 first, so the stack can show start
    // order rather than voice order. Key 64 is then marked as let go.
    EngineProbe::startVoice(*rig.engine, 7, 67, 1.0f, 1, p);
    EngineProbe::startVoice(*rig.engine, 2, 60, 1.0f, 1, p);
    EngineProbe::startVoice(*rig.engine, 4, 64, 1.0f, 1, p);
    EngineProbe::voice(*rig.engine, 4).held = false;
    rig.render(32);
    // In poly mode nothing is stacked.
    EXPECT_TRUE(EngineProbe::noteStack(*rig.engine).empty());

    rig.set("play_mode", 1.0f);
    rig.render(32);
    // Play mode 1 seeds the stack from the held voices, oldest first: 67 then 60, with the
    // released 64 left out.
    EXPECT_EQ(EngineProbe::noteStack(*rig.engine), (std::vector<int>{67, 60}));
}

TEST(EngineFrameTest, OwnBeatClockRunsWhileTheHostIsStopped)
{
    EngineRig rig;
    vf::synth::EngineBlockInput stopped;
    stopped.tempo = 120.0;
    stopped.beats = 10.0;
    // With the host stopped, 480 samples at 48 kHz are 0.01 s, and at 120 BPM (2 beats a second)
    // that is 0.02 beats. The host's position of 10 beats is not taken.
    rig.render(480, {}, stopped);
    EXPECT_NEAR(EngineProbe::ownBeats(*rig.engine), 0.02, 1e-12);

    vf::synth::EngineBlockInput playing; // playing: the host's clock counts instead
    playing.tempo = 0.0;
    playing.beats = 10.0;
    playing.playing = true;
    rig.render(480, {}, playing);
    // While the host plays, the engine's own count does not move.
    EXPECT_NEAR(EngineProbe::ownBeats(*rig.engine), 0.02, 1e-12);
    EXPECT_EQ(EngineProbe::bpm(*rig.engine), 120.0) << "a tempo of 0 counts as 120";
}

TEST(EngineFrameTest, XyEventsOfTheBlockEndWithTheLastOne)
{
    EngineRig rig;
    const ArpXyEvent events[] = {{0, 0.1f, 0.2f}, {40, 0.3f, -0.4f}, {100, -0.5f, 0.6f}};
    vf::synth::EngineBlockInput input;
    input.arpActive = true;
    input.xyEvents = events;
    input.xyEventCount = 3;
    rig.render(128, {}, input);
    // The events sit at offsets 0, 40 and 100, and the point ends on the last one's x and y.
    EXPECT_EQ(EngineProbe::arpXy(*rig.engine)[0], -0.5f);
    EXPECT_EQ(EngineProbe::arpXy(*rig.engine)[1], 0.6f);

    // A block of no samples still takes its events.
    const ArpXyEvent late[] = {{0, 0.7f, 0.8f}};
    input.xyEvents = late;
    input.xyEventCount = 1;
    rig.render(0, {}, input);
    EXPECT_EQ(EngineProbe::arpXy(*rig.engine)[0], 0.7f);

    // With the arpeggiator off the point drops the offset, and the events count for nothing.
    input.arpActive = false;
    rig.render(32, {}, input);
    EXPECT_EQ(EngineProbe::arpXy(*rig.engine)[0], 0.0f);
    EXPECT_EQ(EngineProbe::arpXy(*rig.engine)[1], 0.0f);
}

TEST(EngineFrameTest, VirenSwitchCrossfadesOver20Milliseconds)
{
    EngineRig rig;
    rig.set("viren_on", 1.0f);
    rig.render(64);
    EXPECT_EQ(EngineProbe::virenLevel(*rig.engine), 1.0f) << "the first block starts at the switch's position";

    rig.set("viren_on", 0.0f);
    rig.render(32); // the switch is read at the next control block
    // 32 + 448 = 480 samples into the 960-sample fade (20 ms at 48 kHz), so the level stands
    // halfway.
    rig.render(448);
    EXPECT_NEAR(EngineProbe::virenLevel(*rig.engine), 0.5f, 1e-3f);
    rig.render(482); // float steps leave a trace past 960 samples
    EXPECT_EQ(EngineProbe::virenLevel(*rig.engine), 0.0f);

    // After reset the level sits at the switch's position, 0, with no fade from an earlier value.
    rig.engine->reset();
    rig.render(1);
    EXPECT_EQ(EngineProbe::virenLevel(*rig.engine), 0.0f);
}

TEST(EngineFrameTest, UnusableSampleRatesCountAs48000)
{
    for (double rate :
         {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        EngineRig rig;
        rig.engine->prepare(rate);
        // Zero, negative, NaN and infinite rates all fall back to 48000. The limiter's release
        // follows from that rate: 2400 samples give a per-sample factor of exp(−1 / 2400).
        EXPECT_EQ(rig.engine->sampleRate, 48000.0) << rate;
        EXPECT_NEAR(EngineProbe::output(*rig.engine).limRelease, std::exp(-1.0 / 2400.0), 1e-7) << rate;
        rig.render(64); // runs without a non-finite step
        // A finite phase after rendering shows that the fallback rate also reaches the LFO.
        EXPECT_TRUE(std::isfinite(EngineProbe::globalLfo(*rig.engine, 0).phase));
    }
    EngineRig rig;
    rig.engine->prepare(96000.0);
    EXPECT_EQ(rig.engine->sampleRate, 96000.0);
}

TEST(EngineFrameTest, OnlyTheFirstTwoChannelsCarrySound)
{
    EngineRig rig;
    juce::AudioBuffer<float> buffer(4, 64);
    // Every channel starts at 0.25. With no notes playing, the engine must write silence over all
    // four, including the two it does not render into.
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.25f, 64);
    juce::MidiBuffer midi;
    rig.engine->render(buffer, midi);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(buffer.getMagnitude(c, 0, 64), 0.0f) << c;

    juce::AudioBuffer<float> mono(1, 64);
    // A single-channel buffer is accepted as well.
    rig.engine->render(mono, midi);
    EXPECT_EQ(mono.getMagnitude(0, 0, 64), 0.0f);
}
} // namespace

namespace
{
TEST(EngineFrameTest, VirenPointTakesKnobsUnisonModulationAndArpeggiatorSteps)
{
    vf::test::EngineRig rig;
    rig.set("viren_on", 1.0f);
    rig.set("viren_x", 20.0f);
    rig.set("viren_y", 60.0f);
    rig.set("osca_on", 1.0f);
    rig.set("osca_unison", 2.0f);
    rig.set("unison_spread", 50.0f);
    rig.set("macro1", 100.0f);
    rig.set("mod01_amt", 10.0f);
    rig.extra.mod[0] = {"MACRO1", "viren_x", false, 0.0f, true};
    rig.compile();
    const ArpXyEvent step[] = {{0, -0.3f, 0.1f}};
    vf::synth::EngineBlockInput input;
    input.arpActive = true;
    input.xyEvents = step;
    input.xyEventCount = 1;
    rig.render(32 * 64, {}, input); // long enough for the smoothing to settle

    // x: knob 0.2, the row's tenth of the knob's -100..100 travel (+0.2), the step -0.3; the sides
    // sit 0.4 x spread either side. y: knob 0.6 plus the step 0.1.
    const auto& s = rig.engine->latestUiSnapshot();
    // The centre is 0.2 + 0.2 − 0.3 = 0.1, and the two sides sit 0.2 below and above it.
    EXPECT_NEAR(s.sideX[0], 0.1f - 0.2f, 1e-4f);
    EXPECT_NEAR(s.sideX[1], 0.1f + 0.2f, 1e-4f);
    EXPECT_NEAR(s.sideY[0], 0.7f, 1e-4f);
    EXPECT_NEAR(s.sideY[1], 0.7f, 1e-4f);
}

TEST(EngineFrameTest, SwitchingVirenOnFromSilencePlacesWithoutAGlide)
{
    // From silence, the fade has ended (1280 samples > 960) before the switch comes back on.
    // Otherwise only 320 samples of the fade have run and the point is still sounding.
    for (const bool fromSilence : {true, false})
    {
        vf::test::EngineRig rig;
        rig.set("viren_on", 1.0f);
        rig.set("viren_x", -100.0f);
        rig.render(32 * 64);
        rig.set("viren_on", 0.0f);
        rig.render(fromSilence ? 32 * 40 : 32 * 10); // the fade takes 960 samples
        rig.set("viren_x", 100.0f);
        rig.set("viren_on", 1.0f);
        rig.render(32);
        // One control block after switching on, the point from silence sits at x = 1 at once.
        // Otherwise it has glided one step from −1: −1 + 2 (1 − exp(−32/24)) ≈ 0.473.
        const float x = rig.engine->latestUiSnapshot().sideX[0];
        if (fromSilence)
            EXPECT_FLOAT_EQ(x, 1.0f) << "the renderers start again at the new place";
        else
            EXPECT_NEAR(x, -1.0f + 2.0f * (1.0f - std::exp(-32.0f / 24.0f)), 1e-4f) << "a glide from the old place";
    }
}

TEST(EngineFrameTest, NoteMotionFollowsTheKeysHeldNotTheNotesPlayed)
{
    vf::test::EngineRig rig;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 3);
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 40);
    rig.render(64, midi);
    // Key 60 went up at offset 40, so only 64 is held; a note-off counts even in the same block as
    // its note-on.
    EXPECT_EQ(EngineProbe::noteMotion(*rig.engine).heldCount, 1);
    EXPECT_TRUE(EngineProbe::noteMotion(*rig.engine).held[64]);

    // With the arpeggiator on, the notes it plays leave the table alone; the held keys move it.
    NoteEvent held[3];
    // Held-key events with offsets. The third, an all-notes-off at 50, is passed only once
    // heldNoteCount is raised to 3.
    held[0].noteOn = true, held[0].note = 70, held[0].velocity = 0.5f;
    held[1].sampleOffset = 10, held[1].noteOn = true, held[1].note = 72, held[1].velocity = 0.25f;
    held[2].sampleOffset = 50, held[2].allNotesOff = true;
    vf::synth::EngineBlockInput input;
    input.arpActive = true;
    input.heldNotes = held;
    input.heldNoteCount = 2;
    juce::MidiBuffer played;
    played.addEvent(juce::MidiMessage::noteOn(1, 80, (juce::uint8) 127), 0);
    rig.render(64, played, input);
    const auto& motion = EngineProbe::noteMotion(*rig.engine);
    // The count is 64 from the first block plus 70 and 72. The played 80 is not entered, and the
    // last velocity is that of 72.
    EXPECT_EQ(motion.heldCount, 3);
    EXPECT_FALSE(motion.held[80]);
    EXPECT_EQ(motion.lastVelocity, 0.25f);

    // An all-notes-off after the block's last chunk start (32) still reaches the table.
    input.heldNoteCount = 3;
    rig.render(64, {}, input);
    EXPECT_EQ(EngineProbe::noteMotion(*rig.engine).heldCount, 0);
}

TEST(EngineFrameTest, WhileTheDelaySoundsThePointFollowsItsMoveFigure)
{
    vf::test::EngineRig rig;
    rig.set("viren_on", 1.0f);
    rig.set("viren_x", 0.0f);
    rig.set("viren_y", 50.0f);
    rig.set("fx_delay_on", 1.0f);
    rig.set("fx_delay_mix", 50.0f);
    rig.set("fx_delay_move", 2.0f); // CIRCLE
    rig.render(32 * 4);

    // The delay's figure, as its MOVE generator would leave it after each block; the sides glide
    // toward the point by 1 - exp(-32 / 24) of the way per control block.
    auto& rack = EngineProbe::fx(*rig.engine);
    // The delay's mix must already be above 0, or the point would not follow the figure.
    ASSERT_GT(rack.mixTargetOf(vf::synth::FxRack::slotDelay), 0.0f);
    const double keep = std::exp(-32.0 / 24.0);
    const auto& first = rig.engine->latestUiSnapshot();
    double x = first.sideX[0], y = first.sideY[0];
    for (int block = 0; block < 50; ++block)
    {
        // The figure is set by hand before each block, so the target is known. Block 0 gives moveX
        // 0 and moveY 0.3, a target of (0, 0.5 + 0.5 × 0.3 = 0.65).
        vf::synth::FxRackProbe::delay(rack).moveX = 0.3f * std::sin(0.2f * (float) block);
        vf::synth::FxRackProbe::delay(rack).moveY = 0.3f * std::cos(0.2f * (float) block);
        const double targetX = vf::synth::FxRackProbe::delay(rack).moveX, targetY = 0.5 + 0.5 * vf::synth::FxRackProbe::delay(rack).moveY;
        rig.render(32);
        x = targetX + (x - targetX) * keep;
        y = targetY + (y - targetY) * keep;
        const auto& s = rig.engine->latestUiSnapshot();
        ASSERT_NEAR(s.sideX[0], x, 1e-5) << block;
        ASSERT_NEAR(s.sideY[0], y, 1e-5) << block;
    }

    // A silent delay leaves the point where the knobs put it (the mix glides to 0 over one host
    // block, the first of these).
    rig.set("fx_delay_mix", 0.0f);
    // The first long render carries the mix's glide to 0; the second lets the sides settle back on
    // viren_x 0.
    rig.render(32 * 64);
    rig.render(32 * 64);
    EXPECT_NEAR(rig.engine->latestUiSnapshot().sideX[0], 0.0f, 1e-5f);
}
} // namespace
