#include "EngineProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using vf::synth::EngineProbe;
using vf::synth::EngineUiSnapshot;
using vf::synth::UiSnapshotExchange;

TEST(EngineSnapshotTest, LfoPositionsAreWhereEachLfoStandsInItsCycle)
{
    vf::test::EngineRig rig;
    rig.set("lfo1_voice", 1.0f); // GLOBAL, synced to a quarter note: it counts beats
    rig.set("lfo2_voice", 1.0f); // GLOBAL one-shot, free: finished after its first cycle
    rig.set("lfo2_sync", 0.0f);
    rig.set("lfo2_period", 0.025f);
    rig.set("lfo2_mode", 1.0f);
    rig.set("lfo3_sync", 0.0f); // per voice, but no voice sounds: the frozen global instance
    rig.render(2400);
    // The next control block ends on beat 37.25.
    vf::synth::EngineBlockInput playing;
    playing.beats = 37.25 - 32.0 / 24000.0;
    playing.playing = true;
    rig.render(32, {}, playing);

    const auto& s = rig.engine->latestUiSnapshot();
    EXPECT_EQ(s.voiceCount, 0);
    EXPECT_NEAR(s.lfo[0], 0.25f, 1e-6f);
    EXPECT_EQ(s.lfo[1], 1.0f);
    EXPECT_EQ(s.lfo[2], 0.0f);
}

TEST(EngineSnapshotTest, TheNewestVoiceSpeaksForTheVoices)
{
    vf::test::EngineRig rig;
    rig.set("mod01_amt", 100.0f);
    rig.extra.mod[0] = {"VELOCITY", "osca_pos", false, 0.0f, true};
    rig.set("lfo1_sync", 0.0f);
    rig.set("lfo1_period", 0.5f);
    rig.compile();
    const auto p = EngineProbe::readParameters(*rig.engine);
    EngineProbe::startVoice(*rig.engine, 9, 72, 0.5f, 1, p);
    rig.render(320);
    EngineProbe::startVoice(*rig.engine, 2, 48, 0.25f, 1, p); // newer, in a lower slot
    EngineProbe::voice(*rig.engine, 9).ampEnv.beginRelease();
    // Oscillator C is off, so its positions stay where they are put: each voice shows its own.
    EngineProbe::voice(*rig.engine, 2).osc[2].curPos = 0.3f;
    EngineProbe::voice(*rig.engine, 9).osc[2].curPos = 0.7f;
    rig.render(32);

    const auto& s = rig.engine->latestUiSnapshot();
    ASSERT_EQ(s.voiceCount, 2);
    EXPECT_EQ(s.voices[0].note, 48);
    EXPECT_EQ(s.voices[0].velocity, 0.25f);
    EXPECT_EQ(s.voices[1].note, 72) << "a releasing voice is still listed";
    const auto& newest = EngineProbe::voice(*rig.engine, 2);
    EXPECT_EQ(s.voices[0].wtPos[2], 0.3f);
    EXPECT_EQ(s.voices[1].wtPos[2], 0.7f);
    EXPECT_FLOAT_EQ(s.lfo[0], (float) newest.lfo[0].phase);
    EXPECT_NEAR(s.lfo[0], 32.0f / 48000.0f / 0.5f, 1e-6f);
    EXPECT_TRUE(s.destModulated[0]);
    EXPECT_EQ(s.destValue[0], newest.destValue[0]);
    EXPECT_NEAR(s.destValue[0], rig.tree.getParameter("osca_pos")->getValue() + 0.25f, 1e-6f);
}

TEST(EngineSnapshotTest, ReaderKeepsItsCopyUntilItAsksAgain)
{
    UiSnapshotExchange exchange;
    EXPECT_EQ(exchange.latest().voiceCount, 0) << "nothing published yet";

    exchange.back().voiceCount = 3;
    exchange.publish();
    const EngineUiSnapshot* first = &exchange.latest();
    EXPECT_EQ(first->voiceCount, 3);
    EXPECT_EQ(&exchange.latest(), first) << "no new block: the same copy";

    for (int block = 4; block < 14; ++block)
    {
        exchange.back().voiceCount = block;
        exchange.publish();
    }
    EXPECT_EQ(exchange.latest().voiceCount, 13) << "a reader that missed blocks gets the newest";
}

TEST(EngineSnapshotTest, HandOverUnderStressNeverTears)
{
    UiSnapshotExchange exchange;
    constexpr int blocks = 200000;
    std::atomic<bool> done{false};

    // The writer stamps every field of a copy with the block number.
    std::thread audio(
        [&]
        {
            for (int block = 1; block <= blocks; ++block)
            {
                auto& s = exchange.back();
                s.voiceCount = block;
                for (auto& v : s.voices)
                    v.note = block;
                for (auto& value : s.destValue)
                    value = (float) block;
                s.lfo[7] = (float) block;
                exchange.publish();
            }
            done = true;
        });

    int reads = 0, torn = 0, backwards = 0, last = 0;
    for (bool finished = false; !finished;)
    {
        // One more read after the writer has finished, so a loaded machine still reads at least once.
        finished = done.load();
        const auto& s = exchange.latest();
        const int stamp = s.voiceCount;
        if (stamp == 0)
            continue; // nothing published yet
        for (const auto& v : s.voices)
            torn += v.note != stamp;
        for (float value : s.destValue)
            torn += value != (float) stamp;
        torn += s.lfo[7] != (float) stamp;
        backwards += stamp < last;
        last = stamp;
        ++reads;
    }
    audio.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GT(reads, 0);
    EXPECT_EQ(exchange.latest().voiceCount, blocks);
}
} // namespace
