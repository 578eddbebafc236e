// A new sound's compiled modulation is built beside the one in force and put in force by one
// pointer store: until then the render must not see any of it.
#include "EngineProbe.h"

#include "synth/MipTableSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using vf::synth::EngineProbe;

std::vector<float> renderBlocks(vf::test::EngineRig& rig, int blocks, bool startChord)
{
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (startChord && b == 0)
            for (const int note : {48, 55, 60, 64})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);
        juce::AudioBuffer<float> buffer(2, 256);
        rig.engine->render(buffer, midi);
        out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 256);
        out.insert(out.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + 256);
    }
    return out;
}

TEST(ModelHandOverTest, ACompiledModelSoundsOnlyOnceInstalled)
{
    vf::test::EngineRig played, reference;
    const auto tables = vf::synth::selectMipTables({}, {}, 0.0, 48000.0); // the default sound's
    for (auto* rig : {&played, &reference})
        rig->engine->setMipTables(tables[0].get(), tables[1].get(), tables[2].get());
    const auto start = renderBlocks(played, 8, true);
    ASSERT_GT(*std::max_element(start.begin(), start.end()), 0.01f);
    EXPECT_EQ(start, renderBlocks(reference, 8, true));
    const auto* before = EngineProbe::modelInForce(*played.engine);

    // A row that moves the output level, a bent LFO curve and another effect order: every part
    // of the model changes.
    played.extra.mod[0] = {"LFO1", "out", true, 0.0f, true};
    played.set("mod01_amt", 100.0f);
    reference.set("mod01_amt", 100.0f);
    played.extra.lfoCurve[0] = {{0.0f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.8f}, {1.0f, 1.0f, 0.0f}};
    std::swap(played.extra.fxOrder[0], played.extra.fxOrder[8]);

    // Compiled twice without an install: the render goes on with the model in force, bit for bit.
    played.engine->compileStandbyModel(played.extra);
    played.engine->compileStandbyModel(played.extra);
    EXPECT_EQ(EngineProbe::modelInForce(*played.engine), before);
    EXPECT_EQ(EngineProbe::slot(*played.engine, 0).destination, -1);
    EXPECT_EQ(renderBlocks(played, 8, false), renderBlocks(reference, 8, false));

    played.engine->installStandbyModel();
    EXPECT_NE(EngineProbe::modelInForce(*played.engine), before);
    EXPECT_GE(EngineProbe::slot(*played.engine, 0).destination, 0);
    EXPECT_EQ(EngineProbe::fxOrder(*played.engine)[0], played.extra.fxOrder[0]);
    EXPECT_NE(renderBlocks(played, 8, false), renderBlocks(reference, 8, false));

    // The next compile writes the model the render left, never the one it reads.
    const auto* inForce = EngineProbe::modelInForce(*played.engine);
    played.extra.mod[0].on = false;
    played.engine->compileStandbyModel(played.extra);
    EXPECT_EQ(EngineProbe::modelInForce(*played.engine), inForce);
    EXPECT_GE(EngineProbe::slot(*played.engine, 0).destination, 0);
    played.engine->installStandbyModel();
    EXPECT_EQ(EngineProbe::modelInForce(*played.engine), before);
    EXPECT_EQ(EngineProbe::slot(*played.engine, 0).destination, -1);
}
} // namespace
