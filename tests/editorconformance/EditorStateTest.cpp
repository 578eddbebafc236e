// The editor in-process, in a real window: a state restored while it is open shows within one
// display tick, whatever it replaces.

#include "core/VirenFluxProcessor.h"
#include "support/UiTestHost.h"
#include "synth/WavetableBank.h"
#include "ui/editor/FxSlotBox.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
// One display tick is 33 ms; a little more covers the timer's own jitter.
constexpr int oneTickMs = 45;

juce::MemoryBlock stateWithTables(const std::array<juce::String, 3>& tables, bool oscCOn,
                                  const std::array<int, 9>& fxOrder)
{
    VirenFluxProcessor source;
    source.extraState.oscTable = tables;
    source.extraState.fxOrder = fxOrder;
    if (auto* p = source.parameters.getParameter("oscc_on"))
        p->setValueNotifyingHost(oscCOn ? 1.0f : 0.0f);
    juce::MemoryBlock state;
    source.getStateInformation(state);
    return state;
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
    const std::array<juce::String, 3> first{bank[1].name, bank[2].name, bank[3].name};
    const std::array<juce::String, 3> second{bank[3].name, bank[0].name, bank[2].name};
    const char* const boxes[] = {"osc-a-table", "osc-b-table", "osc-c-table"};

    int round = 0;
    for (const auto& tables : {first, second, first})
    {
        SCOPED_TRACE(round);
        const bool oscCOn = round % 2 == 0;
        // The effect order reversed and back, the delay (unit 7) last.
        const std::array<int, 9> fxOrder = oscCOn ? std::array<int, 9>{8, 6, 5, 4, 3, 2, 1, 0, 7}
                                                  : std::array<int, 9>{0, 1, 2, 3, 4, 5, 6, 8, 7};
        const auto state = stateWithTables(tables, oscCOn, fxOrder);
        processor.setStateInformation(state.getData(), (int) state.getSize());
        host.pump(oneTickMs);
        for (int i = 0; i < 3; ++i)
        {
            auto* box = host.find<juce::ComboBox>(boxes[i]);
            ASSERT_NE(box, nullptr) << boxes[i];
            EXPECT_EQ(box->getText(), tables[(size_t) i]) << boxes[i];
        }
        auto* lamp = host.find<juce::Button>("osc-c-on");
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->getToggleState(), oscCOn);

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
        for (int unit : fxOrder)
        {
            if (unit == 7)
                continue;
            const auto it = std::find_if(slots.begin(), slots.end(), [&](auto* b) { return b->unitIndex == unit; });
            ASSERT_NE(it, slots.end()) << unit;
            EXPECT_EQ((*it)->getX(), 28 + 94 * place) << "unit " << unit;
            ++place;
        }
        ++round;
    }
    host.savePng("editorconformance", "restored-state");
}
} // namespace vf::test
