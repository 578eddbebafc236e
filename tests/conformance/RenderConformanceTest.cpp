// Rendering as the strictest hosts and validators drive an instrument: every common rate and
// block size, rate changes, empty blocks, and notes under random automation of every parameter.
#include "ConformanceHost.h"

#include "core/VirenFluxProcessor.h"

namespace
{
using namespace vf::conformance;

constexpr double sampleRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
constexpr int blockSizes[] = {1, 17, 64, 512, 4096};

TEST_F(ConformanceTest, EveryRateAndBlockSizeRendersCleanAudio)
{
    auto host = load();
    ASSERT_NE(host, nullptr);
    uint32_t seed = 1;
    // One instance goes through every combination, so each step is also a change of rate or
    // block size on a processor that has already played.
    for (const double rate : sampleRates)
    {
        for (const int block : blockSizes)
        {
            // Straight to the instance: a host re-prepares an active plug-in this way.
            host->instance().prepareToPlay(rate, block);
            HostSession session(host->instance(), block, seed++);
            session.renderBlock(0);
            const int total = juce::jlimit(2048, 16384, block * 4);
            for (int done = 0; done < total; done += block)
                session.renderBlock(block);
            session.releaseAll();
            session.renderBlock(0);
            EXPECT_TRUE(session.audit.clean(outputCeiling))
                << rate << " Hz, block " << block << ": " << session.audit.describe();
        }
    }
}

TEST_F(ConformanceTest, RateChangesWithoutReleasingResources)
{
    // Some hosts re-prepare a running processor without releaseResources in between.
    VirenFluxProcessor processor;
    juce::AudioBuffer<float> buffer(2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);
    AudioAudit audit;
    const double rates[] = {44100.0, 192000.0, 48000.0, 88200.0, 96000.0, 44100.0, 44100.0};
    int step = 0;
    for (const double rate : rates)
    {
        const int block = blockSizes[(size_t) step++ % std::size(blockSizes)];
        processor.prepareToPlay(rate, block);
        for (int done = 0; done < 4096; done += block)
        {
            midi.clear();
            if (done == 0)
                for (int n = 0; n < 8; ++n)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 40 + 5 * n, (juce::uint8) 100), 0);
            buffer.setSize(2, block, false, false, true);
            buffer.clear();
            processor.processBlock(buffer, midi);
            audit.add(buffer, 2, block);
        }
        buffer.setSize(2, 0, false, false, true);
        processor.processBlock(buffer, midi); // an empty block at the new rate
    }
    EXPECT_TRUE(audit.clean(outputCeiling)) << audit.describe();
}

// With voices sounding, random automation of all parameters once drove the output to NaN
// (seed 11: two oscillators ring-modulating each other).
TEST_F(ConformanceTest, NotesUnderRandomAutomationStayClean)
{
    // Automation arrives between 32-sample blocks, the engine's own control period, so every
    // control step may see new values. The last case moves every parameter at once.
    struct Case
    {
        uint32_t seed;
        int movesPerBlock;
        double seconds;
    };
    const Case cases[] = {{11, 8, 1.0}, {12, 24, 1.0}, {13, 64, 0.5}, {14, 373, 0.25}};
    for (const auto& c : cases)
    {
        auto host = load(48000.0, 32);
        ASSERT_NE(host, nullptr);
        HostSession session(host->instance(), 32, c.seed);
        const int blocks = (int) (c.seconds * 48000.0 / 32.0);
        for (int b = 0; b < blocks; ++b)
        {
            session.automate(c.movesPerBlock);
            session.renderBlock(32);
        }
        // The release tail, where feedback paths and filters ring out.
        session.releaseAll();
        for (int b = 0; b < 750; ++b)
            session.renderBlock(32);
        EXPECT_TRUE(session.audit.clean(outputCeiling)) << "seed " << c.seed << ": " << session.audit.describe();
    }
}
} // namespace
