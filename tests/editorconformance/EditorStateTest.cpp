// The editor in-process, in a real window: a state restored while it is open shows within one
// display tick, whatever it replaces.

#include "core/VirenFluxProcessor.h"
#include "support/UiTestHost.h"
#include "synth/WavetableBank.h"
#include "ui/editor/FxSlotBox.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vf::test
{
namespace
{
// One display tick is 33 ms; a little more covers the timer's own jitter.
constexpr int oneTickMs = 45;

/** A modulation row of a restored state, aimed at a knob; its amount in percent. */
struct Connection
{
    const char* source;
    const char* destination;
    float amount;
};

/** What the innermost ring of a knob shows: the ring colour of a source kind, or none (0). */
struct RingProbe
{
    const char* knobId;
    const char* paramId;
    juce::uint32 colour;
};

struct Restore
{
    std::array<int, 3> tables; // bank indices of oscillators A, B, C
    bool oscCOn;
    std::array<int, 9> fxOrder;
    std::vector<Connection> connections;
    std::vector<RingProbe> rings;
};

juce::MemoryBlock stateOf(const Restore& r)
{
    const auto& bank = vf::synth::WavetableBank::tables();
    VirenFluxProcessor source;
    for (size_t i = 0; i < 3; ++i)
        source.extraState.oscTable[i] = bank[(size_t) r.tables[i]].name;
    source.extraState.fxOrder = r.fxOrder;
    if (auto* p = source.parameters.getParameter("oscc_on"))
        p->setValueNotifyingHost(r.oscCOn ? 1.0f : 0.0f);
    for (size_t row = 0; row < r.connections.size(); ++row)
    {
        const auto& c = r.connections[row];
        source.extraState.mod[row] = ModRow{c.source, c.destination, true, 0.0f, true};
        const auto amountId = "mod" + juce::String((int) row + 1).paddedLeft('0', 2) + "_amt";
        auto* amount = source.parameters.getParameter(amountId);
        EXPECT_NE(amount, nullptr) << amountId;
        if (amount != nullptr)
            amount->setValueNotifyingHost(amount->convertTo0to1(c.amount));
    }
    juce::MemoryBlock state;
    source.getStateInformation(state);
    return state;
}

bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

/** A point on the knob's innermost ring, in the middle of the span a bipolar row of this amount
    gives at the parameter's value. */
juce::Point<float> innermostRingPoint(UiTestHost& host, const RingProbe& probe, float amountPercent)
{
    auto* knob = host.find<juce::Slider>(probe.knobId);
    auto* param = host.processor().parameters.getParameter(probe.paramId);
    if (knob == nullptr || param == nullptr)
    {
        ADD_FAILURE() << probe.knobId << " / " << probe.paramId;
        return {};
    }
    const auto bounds = host.boundsOf(*knob);
    const float radius = bounds.getWidth() / 2.0f - 2.0f;
    const float v = param->getValue(), a = amountPercent / 100.0f;
    const float position = (juce::jlimit(0.0f, 1.0f, v - a) + juce::jlimit(0.0f, 1.0f, v + a)) / 2.0f;
    const auto rotary = knob->getRotaryParameters();
    const float angle = rotary.startAngleRadians + position * (rotary.endAngleRadians - rotary.startAngleRadians);
    return bounds.getCentre() + juce::Point<float>(radius * std::sin(angle), -radius * std::cos(angle));
}
} // namespace

TEST(EditorState, AStateRestoredWhileTheEditorIsOpenShowsWithinATick)
{
    UiTestHost host;
    auto& processor = host.processor();
    host.showEditor(1.0f);
    host.pump(100);

    const auto& bank = vf::synth::WavetableBank::tables();
    ASSERT_GE(bank.size(), 4u);
    const char* const boxes[] = {"osc-a-table", "osc-b-table", "osc-c-table"};
    // The effect order reversed and back, the delay (unit 7) last.
    const std::array<int, 9> reversed{8, 6, 5, 4, 3, 2, 1, 0, 7}, inOrder{0, 1, 2, 3, 4, 5, 6, 8, 7};
    const juce::uint32 env = OmbrivaleTheme::lime.getARGB(), lfo = OmbrivaleTheme::cyan.getARGB(),
                       rnd = OmbrivaleTheme::azure.getARGB(), macro = OmbrivaleTheme::violet.getARGB();
    constexpr float amount = 25.0f;
    const std::vector<RingProbe> noRings{{"viren-x", "viren_x", 0}, {"osc-a-pos", "osca_pos", 0}, {"osc-b-level", "oscb_level", 0}};
    // Each restore replaces the last. The last two bring only other modulation, so nothing but the
    // rings tells the panel to repaint: rings come on other knobs in other colours, then all go.
    const Restore restores[] = {
        {{1, 2, 3}, true, reversed, {{"LFO1", "viren_x", amount}, {"ENV2", "osca_pos", amount}},
         {{"viren-x", "viren_x", lfo}, {"osc-a-pos", "osca_pos", env}, {"osc-b-level", "oscb_level", 0}}},
        {{3, 0, 2}, false, inOrder, {}, noRings},
        {{3, 0, 2}, false, inOrder, {{"RND1", "viren_x", amount}, {"MACRO2", "oscb_level", amount}},
         {{"viren-x", "viren_x", rnd}, {"osc-a-pos", "osca_pos", 0}, {"osc-b-level", "oscb_level", macro}}},
        {{3, 0, 2}, false, inOrder, {}, noRings},
    };

    int round = 0;
    for (const auto& restore : restores)
    {
        SCOPED_TRACE(round++);
        const auto state = stateOf(restore);
        processor.setStateInformation(state.getData(), (int) state.getSize());
        host.pump(oneTickMs);
        for (size_t i = 0; i < 3; ++i)
        {
            auto* box = host.find<juce::ComboBox>(boxes[i]);
            ASSERT_NE(box, nullptr) << boxes[i];
            EXPECT_EQ(box->getText(), bank[(size_t) restore.tables[i]].name) << boxes[i];
        }
        auto* lamp = host.find<juce::Button>("osc-c-on");
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->getToggleState(), restore.oscCOn);

        // The effect slot row follows the restored order: slot boxes left to right.
        std::vector<const vf::ui::FxSlotBox*> slots;
        std::function<void(juce::Component&)> collect = [&](juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* slot = dynamic_cast<const vf::ui::FxSlotBox*>(child))
                    slots.push_back(slot);
                collect(*child);
            }
        };
        collect(*host.panel());
        ASSERT_EQ(slots.size(), 8u);
        int place = 0;
        for (int unit : restore.fxOrder)
        {
            if (unit == 7)
                continue;
            const auto it = std::find_if(slots.begin(), slots.end(), [&](auto* b) { return b->unitIndex == unit; });
            ASSERT_NE(it, slots.end()) << unit;
            EXPECT_EQ((*it)->getX(), 28 + 94 * place) << "unit " << unit;
            ++place;
        }

        // The rings on the screen: what the window shows matches a fresh painting of the panel,
        // with a ring where a row aims at the knob and none (no ring colour) where none does.
        const auto screen = host.screenImage();
        const auto fresh = host.snapshot();
        for (const auto& ring : restore.rings)
        {
            const auto at = innermostRingPoint(host, ring, amount);
            const auto seen = host.colourAt(screen, at);
            EXPECT_TRUE(near(seen, host.colourAt(fresh, at), 2)) << ring.knobId << ": " << seen.toDisplayString(false);
            if (ring.colour != 0)
            {
                EXPECT_TRUE(near(seen, juce::Colour(ring.colour), 10)) << ring.knobId << ": " << seen.toDisplayString(false);
            }
            for (auto kind : {env, lfo, rnd, macro})
            {
                if (kind != ring.colour)
                {
                    EXPECT_FALSE(near(seen, juce::Colour(kind), 10)) << ring.knobId << ": " << seen.toDisplayString(false);
                }
            }
        }
    }
    host.savePng("editorconformance", "restored-state");
}
} // namespace vf::test
