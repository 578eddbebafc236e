// Modulation through the built .vst3 as a host meets it: a source button dragged onto a knob by
// the X server's pointer, and a ring dragged, seen in the host's log and in the saved state.

#include "HostedPluginTest.h"

namespace vf::test
{
namespace
{
using vf::harness::EditorWindow;
using vf::harness::HostLogEntry;

// Panel coordinates: the LFO tab, LFO 1's selector, RND 1's selector and the VIREN X knob.
const juce::Point<float> lfoTab{390.0f, 570.0f};
const juce::Point<float> lfo1Button{44.0f, 609.0f};
const juce::Point<float> rnd1Button{364.0f, 609.0f};
const juce::Point<float> virenX{832.0f, 176.0f};
const juce::Point<float> virenXRingTop{832.0f, 138.0f}; // its innermost ring, straight up

class ModulationHostTest : public HostedPluginTest
{
protected:
    /** The saved modulation rows from one source to one parameter. */
    std::vector<juce::XmlElement*> savedRows(juce::XmlElement& state, const juce::String& source, const juce::String& destination)
    {
        std::vector<juce::XmlElement*> rows;
        if (auto* extra = state.getChildByName("EXTRA"))
            for (auto* e : extra->getChildWithTagNameIterator("MOD"))
                if (e->getStringAttribute("src") == source && e->getStringAttribute("dst") == destination)
                    rows.push_back(e);
        return rows;
    }

    /** Presses a source button, drags it past the threshold and on to the target, releases. */
    bool dropSource(EditorWindow& window, juce::Point<float> from, juce::Point<float> to)
    {
        const bool ok = window.drag(from, to, 16);
        vf::harness::pumpMessages(600); // clicks that follow never merge with this one
        return ok;
    }
};

bool isAmount(const HostLogEntry& e)
{
    return e.name.startsWith("MOD ") && e.name.endsWith(" AMOUNT");
}
} // namespace

TEST_F(ModulationHostTest, LfoOneDroppedOnVirenXWritesItsAmountWithoutAGestureAndTheStateKeepsTheRow)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    ASSERT_TRUE(window.click(lfoTab));
    vf::harness::pumpMessages(600);

    vf::harness::HostLog log(plugin->instance());
    ASSERT_TRUE(dropSource(window, lfo1Button, virenX));
    const auto entries = log.entries();
    std::vector<HostLogEntry> amounts;
    for (const auto& e : entries)
    {
        EXPECT_TRUE(isAmount(e)) << "only the amount moves: " << log.text();
        EXPECT_EQ(e.kind, HostLogEntry::Kind::value) << "written without a gesture: " << log.text();
        if (isAmount(e))
            amounts.push_back(e);
    }
    ASSERT_EQ(amounts.size(), 1u) << log.text();
    EXPECT_NEAR(amounts[0].value, 0.625f, 1e-6f) << "+25 of -100..100";

    auto state = savedStateXml();
    ASSERT_NE(state, nullptr);
    const auto rows = savedRows(*state, "LFO1", "viren_x");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]->getBoolAttribute("bipolar"));
    EXPECT_TRUE(rows[0]->getBoolAttribute("on", true));
}

TEST_F(ModulationHostTest, ARingDragIsOneGesturePerRow)
{
    EditorWindow window(plugin->instance());
    ASSERT_TRUE(window.waitUntilShown());
    ASSERT_TRUE(window.click(lfoTab));
    vf::harness::pumpMessages(600);
    // Two rows of the LFO kind on VIREN X, and one of the random kind.
    ASSERT_TRUE(dropSource(window, lfo1Button, virenX));
    ASSERT_TRUE(dropSource(window, lfo1Button.translated(37.0f, 0.0f), virenX)); // LFO 2
    ASSERT_TRUE(dropSource(window, rnd1Button, virenX));                         // another kind: not dragged

    vf::harness::HostLog log(plugin->instance());
    ASSERT_TRUE(window.drag(virenXRingTop, virenXRingTop.translated(0.0f, -10.0f), 5));
    vf::harness::pumpMessages(200);
    const auto entries = log.entries();
    std::map<juce::String, int> begins, ends, values;
    for (const auto& e : entries)
    {
        EXPECT_TRUE(isAmount(e)) << log.text();
        auto& counter = e.kind == HostLogEntry::Kind::gestureBegin ? begins : (e.kind == HostLogEntry::Kind::gestureEnd ? ends : values);
        ++counter[e.name];
    }
    ASSERT_EQ(begins.size(), 2u) << log.text();
    for (const auto& [name, count] : begins)
    {
        EXPECT_EQ(count, 1) << name;
        EXPECT_EQ(ends[name], 1) << name;
        EXPECT_GE(values[name], 1) << name;
        EXPECT_NEAR(plugin->findParameter(name)->getValue(), 0.65f, 1e-6f) << name << ": +25 raised by 5";
    }
}
} // namespace vf::test
