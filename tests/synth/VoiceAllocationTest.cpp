#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <vector>

// Which voice a note takes and what note-offs do, seen through the voices' own state.

namespace
{
using vf::synth::EngineParams;
using vf::synth::EngineProbe;
using vf::synth::EnvelopeStage;
using vf::synth::Voice;
using vf::test::EngineRig;

constexpr int poly = 0;
constexpr int mono = 1;
constexpr int legato = 2;

struct NoteRig : EngineRig
{
    NoteRig() { p = EngineProbe::readParameters(*engine); }

    void on(int note, int channel = 1, float velocity = 0.8f)
    {
        EngineProbe::noteOn(*engine, channel, note, velocity, p);
    }
    void off(int note, int channel = 1, float velocity = 0.5f)
    {
        EngineProbe::noteOff(*engine, channel, note, velocity, p);
    }
    void mode(int playMode)
    {
        p.playMode = static_cast<vf::synth::PlayMode>(playMode);
        EngineProbe::applyPlayModeChange(*engine, p);
    }
    Voice& voice(int i) { return EngineProbe::voice(*engine, i); }
    /** The slot that plays a held note, or -1. */
    int slotOf(int note)
    {
        for (int i = 0; i < 32; ++i)
            if (voice(i).isSounding() && voice(i).held && voice(i).note == note)
                return i;
        return -1;
    }
    bool released(int slot) { return !voice(slot).held && voice(slot).ampEnv.stage == EnvelopeStage::Release; }

    EngineParams p;
};

TEST(VoiceAllocationTest, StealsAReleasedVoiceFirstThenTheOldest)
{
    NoteRig rig;
    rig.p.voices = 4;
    for (int note : {60, 61, 62, 63})
        rig.on(note);
    EXPECT_EQ(rig.slotOf(63), 3);

    rig.on(64); // all four held: the oldest start goes
    EXPECT_EQ(rig.slotOf(64), 0);
    EXPECT_EQ(rig.slotOf(60), -1);

    rig.off(63); // younger than 61 and 62, but released
    rig.on(65);
    EXPECT_EQ(rig.slotOf(65), 3);

    rig.on(66); // all held again: 61 is now the oldest
    EXPECT_EQ(rig.slotOf(66), 1);
    for (int i = 4; i < 32; ++i)
        EXPECT_FALSE(rig.voice(i).isSounding()) << i;
}

TEST(VoiceAllocationTest, AStolenVoiceFadesOutBesideTheNewNoteStartingFromSilence)
{
    NoteRig rig;
    rig.p.voices = 1;
    rig.on(60);
    rig.voice(0).ampEnv.level = 0.6f;
    rig.voice(0).modEnv[0].level = 0.3f;
    rig.on(62);
    EXPECT_EQ(rig.voice(0).note, 62);
    EXPECT_EQ(rig.voice(0).ampEnv.stage, EnvelopeStage::Attack);
    EXPECT_FLOAT_EQ(rig.voice(0).ampEnv.startLevel, 0.0f);
    EXPECT_FLOAT_EQ(rig.voice(0).modEnv[0].startLevel, 0.0f);

    // The stolen note plays on in a tail for 5 ms at 48 kHz, from where it stood.
    const auto tails = EngineProbe::fadingTails(*rig.engine);
    ASSERT_EQ(tails.size(), 1u);
    EXPECT_EQ(tails[0].first->note, 60);
    EXPECT_FLOAT_EQ(tails[0].first->ampEnv.level, 0.6f);
    EXPECT_EQ(tails[0].second, 240);

    // A free voice is taken without a tail.
    rig.p.voices = 2;
    rig.on(64);
    EXPECT_EQ(EngineProbe::fadingTails(*rig.engine).size(), 1u);
}

TEST(VoiceAllocationTest, VoicesAboveALoweredCountPlayOutAndStillRelease)
{
    NoteRig rig;
    rig.p.voices = 8;
    for (int note = 60; note < 68; ++note)
        rig.on(note);
    rig.p.voices = 4;
    rig.on(70);
    EXPECT_LT(rig.slotOf(70), 4);
    for (int note = 64; note < 68; ++note)
        EXPECT_GE(rig.slotOf(note), 4) << note; // still sounding and held

    rig.off(66);
    EXPECT_TRUE(rig.released(6));
    for (int i = 0; i < 3; ++i)
    {
        rig.on(80 + i); // new notes never take slots 4..7
        EXPECT_LT(rig.slotOf(80 + i), 4);
    }
    EXPECT_EQ(rig.voice(7).note, 67);
}

TEST(VoiceAllocationTest, NoteOffMatchesTheChannelOnlyUnderMpe)
{
    struct Case
    {
        bool mpe;
        int offChannel;
        bool released;
    };
    for (const Case c : {Case{true, 3, true}, Case{true, 4, false}, Case{false, 4, true}, Case{false, 3, true}})
    {
        NoteRig rig;
        rig.p.mpe = c.mpe;
        rig.on(60, 3);
        rig.off(60, c.offChannel, 0.25f);
        EXPECT_EQ(rig.released(0), c.released) << c.mpe << " " << c.offChannel;
        EXPECT_FLOAT_EQ(rig.voice(0).releaseVelocity, c.released ? 0.25f : 0.0f);
    }
}

TEST(VoiceAllocationTest, OutOfRangeChannelsAndVoiceCountsAreClamped)
{
    NoteRig rig;
    rig.p.voices = 0;
    rig.on(60, 40);
    rig.on(61, -2);
    EXPECT_EQ(rig.slotOf(61), 0); // one voice: the second note stole it
    EXPECT_EQ(rig.voice(0).channel, 1);
    rig.p.voices = 99;
    rig.on(62, 40);
    EXPECT_EQ(rig.voice(1).channel, 16);
}

TEST(VoiceAllocationTest, LegatoGlidesBetweenHeldNotesWithoutRestarting)
{
    for (float glide : {0.0f, 0.2f})
    {
        NoteRig rig;
        rig.mode(legato);
        rig.p.glide = glide;
        rig.on(60, 1, 0.9f);
        Voice& v = rig.voice(0);
        const uint64_t serial = v.serial;
        v.ampEnv.stage = EnvelopeStage::Sustain; // where a restart would send it back to Attack

        rig.on(64, 2, 0.1f);
        EXPECT_EQ(v.serial, serial);
        EXPECT_EQ(v.ampEnv.stage, EnvelopeStage::Sustain);
        EXPECT_EQ(v.note, 64);
        EXPECT_EQ(v.channel, 2);
        EXPECT_FLOAT_EQ(v.velocity, 0.9f);
        EXPECT_FLOAT_EQ(v.glideFrom, 60.0f);
        EXPECT_FLOAT_EQ(v.glideTo, 64.0f);
        EXPECT_FLOAT_EQ(v.pitch, glide > 0.0f ? 60.0f : 64.0f) << glide;

        rig.off(64); // back to the note still held
        EXPECT_EQ(v.serial, serial);
        EXPECT_TRUE(v.held);
        EXPECT_EQ(v.note, 60);
        EXPECT_FLOAT_EQ(v.glideTo, 60.0f);
        EXPECT_EQ(EngineProbe::noteStack(*rig.engine), std::vector<int>{60});

        rig.off(60);
        EXPECT_TRUE(rig.released(0));
        EXPECT_TRUE(EngineProbe::noteStack(*rig.engine).empty());
    }
}

TEST(VoiceAllocationTest, MonoRestartsAndReturnsToTheHeldNote)
{
    NoteRig rig;
    rig.mode(mono);
    rig.p.glide = 0.1f;
    rig.on(60, 1, 0.9f);
    Voice& v = rig.voice(0);
    EXPECT_FLOAT_EQ(v.pitch, 60.0f);
    v.pitch = 60.5f; // as if somewhere along a glide
    const uint64_t first = v.serial;

    rig.on(64, 5, 0.3f);
    EXPECT_EQ(v.serial, first + 1);
    EXPECT_FLOAT_EQ(v.glideFrom, 60.5f); // from where the voice was
    EXPECT_FLOAT_EQ(v.glideTo, 64.0f);

    rig.on(67, 6, 0.4f);
    rig.off(67); // 64 takes over with 67's velocity and channel
    EXPECT_EQ(v.serial, first + 3);
    EXPECT_EQ(v.note, 64);
    EXPECT_FLOAT_EQ(v.velocity, 0.4f);
    EXPECT_EQ(v.channel, 6);
    EXPECT_EQ(EngineProbe::noteStack(*rig.engine), (std::vector<int>{60, 64}));

    rig.off(60); // not the sounding note: only leaves the stack
    EXPECT_TRUE(v.held);
    rig.off(64);
    EXPECT_TRUE(rig.released(0));
    for (int i = 1; i < 32; ++i)
        EXPECT_FALSE(rig.voice(i).isSounding());
}

TEST(VoiceAllocationTest, ARepeatedNoteMovesToTheTopOfTheStack)
{
    NoteRig rig;
    rig.mode(legato);
    for (int i = 0; i < 130; ++i)
        rig.on(i % 128);
    auto stack = EngineProbe::noteStack(*rig.engine);
    ASSERT_EQ(stack.size(), 128u);
    EXPECT_EQ(stack.front(), 2);
    EXPECT_EQ(stack.back(), 1);
    EXPECT_EQ(rig.voice(0).note, 1);
}

TEST(VoiceAllocationTest, SwitchingToMonoSeedsTheStackOldestFirst)
{
    NoteRig rig;
    rig.mode(poly);
    for (int note : {48, 67, 60, 64, 72})
        rig.on(note);
    rig.off(48);
    rig.off(72);
    rig.mode(mono);
    EXPECT_EQ(EngineProbe::noteStack(*rig.engine), (std::vector<int>{67, 60, 64}));

    // A held key from the POLY time still ends with its note-off.
    const int slot = rig.slotOf(67);
    rig.off(67);
    EXPECT_TRUE(rig.released(slot));
}

TEST(VoiceAllocationTest, OnlyALaterNoteGlidesFromThePreviousPitch)
{
    NoteRig rig;
    rig.p.glide = 0.3f;
    rig.on(60);
    EXPECT_FLOAT_EQ(rig.voice(0).pitch, 60.0f);
    EXPECT_FLOAT_EQ(rig.voice(0).glideFrom, 60.0f);

    rig.on(67); // POLY glides too
    EXPECT_FLOAT_EQ(rig.voice(1).glideFrom, 67.0f - 7.0f);
    EXPECT_FLOAT_EQ(rig.voice(1).pitch, 60.0f);
    EXPECT_DOUBLE_EQ(rig.voice(1).glideTime, 0.3f);

    rig.p.glide = 0.0f;
    rig.on(48);
    EXPECT_FLOAT_EQ(rig.voice(2).pitch, 48.0f);
}

TEST(VoiceAllocationTest, GlideReachesTheNoteAfterItsTime)
{
    NoteRig rig;
    rig.set("glide", 0.1f);
    juce::MidiBuffer first;
    first.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    rig.render(64, first);
    juce::MidiBuffer second;
    second.addEvent(juce::MidiMessage::noteOn(1, 72, 0.8f), 0);
    rig.render(32, second); // the start's own control block counts as the first step

    const Voice& v = rig.voice(1);
    ASSERT_EQ(v.note, 72);
    // 0.1 s is 150 control blocks of 32 samples at 48 kHz; the glide is linear in semitones.
    for (int block = 1; block < 150; ++block)
    {
        EXPECT_NEAR(v.pitch, 60.0f + 12.0f * (float) block / 150.0f, 1.0e-3f) << block;
        rig.render(32);
    }
    EXPECT_NEAR(v.pitch, 72.0f, 1.0e-3f);
    rig.render(32);
    EXPECT_FLOAT_EQ(v.pitch, 72.0f);
}
} // namespace
