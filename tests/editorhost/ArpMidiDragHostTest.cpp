// The MIDI drag button through the built .vst3: the editor in a host's X window, a press and a
// drag sent through the X server (no keyboard focus given to the view), and the phrase file the
// drag hands to the host, read back with mido.

#include "HostedPluginTest.h"
#include "arp/PhraseExport.h"
#include "core/VirenFluxProcessor.h"
#include "harness/EditorHost.h"
#include "platform/TempFolder.h"
#include "support/PhraseMidiReader.h"
#include "support/XSelectionOwner.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;

class ArpMidiDragHostTest : public HostedPluginTest
{
protected:
    void setText(const char* name, const char* text)
    {
        auto* p = plugin->findParameter(name);
        ASSERT_NE(p, nullptr) << name;
        p->setValueNotifyingHost(p->getValueForText(text));
    }
};

// The ARP / SEQ tab (28 + 104 x 7, 556, 100, 28) and the button (690, 786, 182, 24), panel
// coordinates.
const juce::Point<float> arpTab{806.0f, 570.0f};
const juce::Point<float> midiButton{781.0f, 798.0f};

/** A press on the button, then 20 px to the right in small moves (past 3 px a drag may begin),
    held while the condition is awaited; then the release. Whether the plug-in's window became the
    source of a drag-and-drop while the button was held. */
bool dragFromButton(EditorWindow& window, const std::function<bool()>& awaited, int timeoutMs)
{
    EXPECT_TRUE(window.pressAt(midiButton));
    for (int dx = 2; dx <= 20; dx += 2)
        EXPECT_TRUE(window.move(midiButton.translated((float) dx, 0.0f)));
    vf::harness::pumpMessagesUntil(awaited, timeoutMs);
    const bool dragging = xSelectionOwner("XdndSelection") != 0;
    EXPECT_TRUE(window.releaseButton());
    vf::harness::pumpMessages(200);
    return dragging;
}
} // namespace

TEST_F(ArpMidiDragHostTest, DragFromTheButtonHandsTheHostTheSequencersPhrase)
{
    setText("ARP MODE", "ARP");
    setText("ARP LENGTH", "4");
    const auto file = vf::platform::temporaryFolder().getChildFile("VIREN FLUX phrase.mid");
    ASSERT_FALSE(file.exists());

    // The phrase the file must hold: four steps of the default pattern on note 60, nothing captured.
    juce::StringArray expected;
    {
        VirenFluxProcessor reference;
        auto* mode = reference.parameters.getParameter("arp_mode");
        mode->setValueNotifyingHost(mode->convertTo0to1(2.0f));
        auto* length = reference.parameters.getParameter("arp_length");
        length->setValueNotifyingHost(length->convertTo0to1(4.0f));
        const auto events = vf::synth::renderArpPhrase(reference.extraState.step, reference.readArpSettings(),
                                                       {{60, 100.0f / 127.0f, 1}}, 120.0);
        ASSERT_FALSE(events.empty());
        expected = expectedMidoLines(events, 500000);
    }

    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    ASSERT_TRUE(window.click(arpTab));
    vf::harness::pumpMessages(200);
    ASSERT_EQ(xSelectionOwner("XdndSelection"), 0ul) << "a drag-and-drop is already in progress";

    // ARP with no notes captured: nothing to drag, no file.
    EXPECT_FALSE(dragFromButton(
        window, [] { return false; }, 500));
    EXPECT_FALSE(file.exists());

    // SEQ: the file is written by the time the drag is offered to the host.
    setText("ARP MODE", "SEQ");
    vf::harness::pumpMessages(100);
    EXPECT_TRUE(dragFromButton(
        window, [&] { return file.existsAsFile(); }, 5000))
        << "no external drag began";
    ASSERT_TRUE(file.existsAsFile()) << "no phrase file at " << file.getFullPathName();
    EXPECT_EQ(readWithMido(file).joinIntoString("\n"), expected.joinIntoString("\n"));
}
} // namespace vf::test
