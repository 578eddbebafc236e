/*
 * Drives a whole VirenFluxProcessor. It checks accepted bus layouts, what the processor reports to
 * a host, the single-program stubs, the peak helper, how arp and sequencer parameters reach
 * ArpSettings, the decoding of captured note words, and that processBlock renders without
 * allocating.
 */
#include "core/VirenFluxProcessor.h"
#include "support/AllocationCounter.h"
#include "support/BusLayoutCases.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
class ProcessorTest : public ::testing::Test
{
protected:
    // Declared first so it exists before JUCE and the processor are set up, and is destroyed after
    // them.
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    VirenFluxProcessor processor;

    void setPlain(const juce::String& id, float plain)
    {
        auto* p = processor.parameters.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        // The plain value is normalised with the parameter's own range and set through the host
        // path. An ASSERT failure returns only from this helper, so a calling loop goes on.
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
};

using Set = juce::AudioChannelSet;

TEST_F(ProcessorTest, AcceptsOnlyStereoOutputWithoutInput)
{
    for (const auto& c : vf::test::busLayoutCases())
    {
        // Offered with the input bus present, disabled or not.
        juce::AudioProcessor::BusesLayout layout;
        // Every case offers an input bus, enabled or not. The output-only layout below covers a
        // layout with no input bus at all.
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.isBusesLayoutSupported(layout), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }

    juce::AudioProcessor::BusesLayout outputOnly;
    outputOnly.outputBuses.add(Set::stereo());
    EXPECT_TRUE(processor.checkBusesLayoutSupported(outputOnly));
}

TEST_F(ProcessorTest, ReportsWhatAHostAsksFor)
{
    EXPECT_EQ(processor.getName(), "VIREN FLUX");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ(processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");

    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_TRUE(processor.getProgramName(0).isEmpty());
    // Only one program exists: choosing another index and renaming it both leave program 0
    // unchanged and unnamed.
    processor.setCurrentProgram(3);
    processor.changeProgramName(0, "renamed");
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    EXPECT_TRUE(processor.getProgramName(0).isEmpty());
}

TEST_F(ProcessorTest, PeaksOnlyRiseUntilTaken)
{
    std::atomic<float> peak{0.0f};
    // raisePeak keeps the larger value. 0.25 does not replace 0.5, but after exchange resets the
    // peak to 0, a smaller 0.125 is kept.
    VirenFluxProcessor::raisePeak(peak, 0.5f);
    VirenFluxProcessor::raisePeak(peak, 0.25f);
    EXPECT_EQ(peak.exchange(0.0f), 0.5f);
    VirenFluxProcessor::raisePeak(peak, 0.125f);
    EXPECT_EQ(peak.exchange(0.0f), 0.125f);
    EXPECT_EQ(peak.load(), 0.0f);
}

TEST_F(ProcessorTest, ArpSettingsDefaults)
{
    // Field by field, parameter defaults must give the same settings as a default-constructed
    // ArpSettings.
    const ArpSettings s = processor.readArpSettings();
    const ArpSettings d;
    EXPECT_EQ(s.mode, d.mode);
    EXPECT_EQ(s.rate, d.rate);
    EXPECT_FLOAT_EQ(s.gate, d.gate);
    EXPECT_EQ(s.swing, d.swing);
    EXPECT_EQ(s.length, d.length);
    EXPECT_EQ(s.pattern, d.pattern);
    EXPECT_EQ(s.octaves, d.octaves);
    EXPECT_EQ(s.hold, d.hold);
    EXPECT_FLOAT_EQ(s.xyAmount, d.xyAmount);
    EXPECT_EQ(s.scale, d.scale);
    EXPECT_EQ(s.keyMode, d.keyMode);
    EXPECT_EQ(s.key, d.key);
}

TEST_F(ProcessorTest, ArpSettingsConversions)
{
    struct Case
    {
        const char* id;
        float plain;
        std::function<float(const ArpSettings&)> field;
        float expected;
    };
    // Percent parameters are divided by 100, so gate 1 gives 0.01 and swing 50 gives 0.5. Choice
    // and integer parameters pass through as their index or number.
    const Case cases[] = {
        {"arp_gate", 1.0f, [](auto& s) { return s.gate; }, 0.01f},
        {"arp_gate", 100.0f, [](auto& s) { return s.gate; }, 1.0f},
        {"arp_swing", 50.0f, [](auto& s) { return s.swing; }, 0.5f},
        {"arp_xy_amt", 0.0f, [](auto& s) { return s.xyAmount; }, 0.0f},
        {"arp_xy_amt", 100.0f, [](auto& s) { return s.xyAmount; }, 1.0f},
        {"arp_mode", 2.0f, [](auto& s) { return (float) s.mode; }, 2.0f},
        {"arp_rate", 8.0f, [](auto& s) { return (float) s.rate; }, 8.0f},
        {"arp_length", 5.0f, [](auto& s) { return (float) s.length; }, 5.0f},
        {"arp_pattern", 6.0f, [](auto& s) { return (float) s.pattern; }, 6.0f},
        {"arp_octaves", 4.0f, [](auto& s) { return (float) s.octaves; }, 4.0f},
        {"arp_hold", 1.0f, [](auto& s) { return s.hold ? 1.0f : 0.0f; }, 1.0f},
        {"seq_scale", 11.0f, [](auto& s) { return (float) s.scale; }, 11.0f},
        {"seq_key_mode", 1.0f, [](auto& s) { return (float) s.keyMode; }, 1.0f},
        {"seq_key", 11.0f, [](auto& s) { return (float) s.key; }, 11.0f},
    };
    for (const auto& c : cases)
    {
        setPlain(c.id, c.plain);
        EXPECT_NEAR(c.field(processor.readArpSettings()), c.expected, 1.0e-6f) << c.id << " = " << c.plain;
    }
}

TEST_F(ProcessorTest, CapturedNotesDecodeTheirWords)
{
    // A word packs the note in bits 0–7, the velocity from bit 8 and the channel from bit 16. For
    // example, word(67, 64, 16) is 67 | 64 << 8 | 16 << 16.
    auto word = [](uint32_t note, uint32_t velocity, uint32_t channel) { return note | velocity << 8 | channel << 16; };
    processor.arp.captured[0] = word(60, 127, 0);
    processor.arp.captured[1] = word(64, 0, 20);
    processor.arp.captured[2] = word(67, 64, 16);
    processor.arp.capturedCount = 3;

    const auto notes = processor.getCapturedNotes();
    ASSERT_EQ(notes.size(), 3u);
    // The decoded channel is the stored value plus 1, capped at 16, so 0 gives 1 while 16 and 20
    // both give 16. Velocity is divided by 127, so 64 gives 64/127.
    EXPECT_EQ(notes[0].note, 60);
    EXPECT_EQ(notes[0].velocity, 1.0f);
    EXPECT_EQ(notes[0].channel, 1);
    EXPECT_EQ(notes[1].velocity, 0.0f);
    EXPECT_EQ(notes[1].channel, 16);
    EXPECT_FLOAT_EQ(notes[2].velocity, 64.0f / 127.0f);
    EXPECT_EQ(notes[2].channel, 16);

    // The count is read as at most 32, and zero or a negative count gives no notes.
    processor.arp.capturedCount = 40;
    EXPECT_EQ(processor.getCapturedNotes().size(), 32u);
    processor.arp.capturedCount = 0;
    EXPECT_TRUE(processor.getCapturedNotes().empty());
    processor.arp.capturedCount = -3;
    EXPECT_TRUE(processor.getCapturedNotes().empty());
}

TEST_F(ProcessorTest, RendersWithoutPreparationAndWithoutAllocating)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(1024);

    // A block before any prepareToPlay renders at the construction rate.
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
    processor.processBlock(buffer, midi);
    // The processor empties the MIDI buffer it is given, so events added in the loop below do not
    // pile up from block to block.
    EXPECT_EQ(midi.getNumEvents(), 0);

    processor.prepareToPlay(44100.0, 512);
    size_t allocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        // Keys run over 48 to 71 at offsets 0 to 511. The factor of 7 spreads the note-offs across
        // the block away from the note-ons.
        midi.addEvent(juce::MidiMessage::noteOn(1, 48 + block % 24, (juce::uint8) 90), block % 512);
        midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (block + 7) % 24), (block * 7) % 512);
        // The counter spans only processBlock, so the test's own addEvent calls are not counted.
        vf::test::ScopedAllocationCounter counter;
        processor.processBlock(buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ(allocations, 0u);
}
} // namespace
