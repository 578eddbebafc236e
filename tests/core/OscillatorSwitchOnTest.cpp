#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A sound found by the host conformance run: oscillators A and B ring-modulate each other, and
// switching B on while notes sound used to send the loop's output to infinity and then NaN.
TEST(OscillatorSwitchOn, SwitchingACrossModulatedOscillatorOnMidNoteStaysFinite)
{
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    const auto xml = juce::File(VF_TEST_DATA_DIR).getChildFile("cross-ring-switch-on.xml").loadFileAsString();
    ASSERT_TRUE(xml.isNotEmpty());
    juce::MemoryOutputStream blob;
    blob.write("VC2!", 4);
    blob.writeInt((int) xml.getNumBytesAsUTF8());
    blob.write(xml.toRawUTF8(), xml.getNumBytesAsUTF8());
    blob.writeByte(0);

    VirenFluxProcessor processor;
    processor.setStateInformation(blob.getData(), (int) blob.getDataSize());
    auto* oscB = processor.parameters.getParameter("oscb_on");
    ASSERT_NE(oscB, nullptr);
    oscB->setValueNotifyingHost(0.0f);

    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    for (const int note : {31, 54, 78, 49, 94, 44})
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8) 100), 0);

    int firstNaNBlock = -1;
    for (int block = 0; block < 200 && firstNaNBlock < 0; ++block)
    {
        if (block == 50)
            oscB->setValueNotifyingHost(1.0f);
        processor.processBlock(buffer, midi);
        midi.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite(buffer.getSample(0, i)) || !std::isfinite(buffer.getSample(1, i)))
                firstNaNBlock = block;
    }
    EXPECT_EQ(firstNaNBlock, -1);
}
} // namespace
