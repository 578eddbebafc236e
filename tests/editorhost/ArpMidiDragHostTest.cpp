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
} // namespace

TEST_F(ArpMidiDragHostTest, DragFromTheButtonHandsTheHostTheSequencersPhrase)
{
    setText("ARP MODE", "SEQ");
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
    window.setFocusOnShow(false);
    ASSERT_TRUE(window.waitUntilShown());
    ASSERT_TRUE(window.click(arpTab));
    vf::harness::pumpMessages(200);

    ASSERT_EQ(xSelectionOwner("XdndSelection"), 0ul) << "a drag-and-drop is already in progress";
    // A press, then 20 px to the right in small moves: past 3 px the drag begins.
    ASSERT_TRUE(window.pressAt(midiButton));
    for (int dx = 2; dx <= 20; dx += 2)
        ASSERT_TRUE(window.move(midiButton.translated((float) dx, 0.0f)));
    const bool written = vf::harness::pumpMessagesUntil([&] { return file.existsAsFile(); }, 5000);
    // While the button is held, the plug-in's window offers the file to drop targets.
    const auto dragSource = xSelectionOwner("XdndSelection");
    ASSERT_TRUE(window.releaseButton());
    vf::harness::pumpMessages(200);

    ASSERT_TRUE(written) << "no phrase file at " << file.getFullPathName();
    EXPECT_NE(dragSource, 0ul) << "no external drag began";
    const auto lines = readWithMido(file);
    EXPECT_EQ(lines.joinIntoString("\n"), expected.joinIntoString("\n"));
}
} // namespace vf::test
