// The display timer's pushes from the sound into the panel: meters, voices on the pad and in the
// previews. Each tick is run directly, so the checks do not wait on the machine's speed.

#include "core/VirenFluxProcessor.h"
#include "support/UiTestHost.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"
#include "ui/kit/NeonMeter.h"
#include "ui/kit/OscWaveView.h"
#include "ui/kit/XyPadView.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
class PanelDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        panel = &dynamic_cast<VirenFluxEditor&>(host.showEditor()).getPanel();
        panel->stopTimer();
    }

    UiTestHost host;
    VirenFluxPanel* panel = nullptr;
};
} // namespace

TEST_F(PanelDisplay, AFullScalePeakReadsZeroDecibelsThenFallsOneAndAHalfAPerTick)
{
    auto& p = host.processor();
    std::vector<ombrivale::hardware::NeonMeter*> meters;
    for (auto* c : panel->getChildren())
        if (auto* m = dynamic_cast<ombrivale::hardware::NeonMeter*>(c))
            meters.push_back(m);
    ASSERT_EQ(meters.size(), 2u);

    p.outputPeaks[0].store(1.0f);
    p.outputPeaks[1].store(0.5f);
    panel->timerCallback();
    EXPECT_FLOAT_EQ(meters[0]->getValue(), 0.0f);
    EXPECT_NEAR(meters[1]->getValue(), -6.0206f, 1e-3f);
    // Each peak is taken by exchange: the next tick sees silence and the level falls.
    EXPECT_EQ(p.outputPeaks[0].load(), 0.0f);
    for (int tick = 1; tick <= 4; ++tick)
    {
        panel->timerCallback();
        EXPECT_FLOAT_EQ(meters[0]->getValue(), -1.5f * (float) tick);
    }
}

TEST_F(PanelDisplay, AHeldNoteShowsOnThePadAndInPreviewAUntilItIsGone)
{
    auto* pad = host.find<vf::ui::XyPadView>("xy-pad");
    auto* preview = host.find<vf::ui::OscWaveView>("osc-a-view");
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(preview, nullptr);
    panel->timerCallback();
    EXPECT_TRUE(pad->voiceMarkers.empty());
    EXPECT_TRUE(preview->voicePositions.empty());

    juce::MidiBuffer on;
    on.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 0);
    host.renderBlocks(4, on);
    panel->timerCallback();
    panel->timerCallback();
    ASSERT_EQ(pad->voiceMarkers.size(), 1u);
    EXPECT_EQ(pad->voiceMarkers[0].note, 64);
    EXPECT_NEAR(pad->voiceMarkers[0].level, 100.0f / 127.0f, 1e-3f);
    EXPECT_EQ(preview->voicePositions.size(), 1u);

    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, 64), 0);
    host.renderBlocks(400, off); // past the release
    panel->timerCallback();
    EXPECT_TRUE(pad->voiceMarkers.empty());
    EXPECT_TRUE(preview->voicePositions.empty());
}

TEST_F(PanelDisplay, ATableNameFromALoadShowsInItsBoxWithoutBeingWrittenBack)
{
    auto& p = host.processor();
    auto* box = host.find<juce::ComboBox>("osc-a-table");
    ASSERT_NE(box, nullptr);
    panel->timerCallback();
    const auto before = box->getText();
    const auto other = box->getItemText(box->getNumItems() - 1);
    ASSERT_NE(before, other);

    // What a preset load or a restore does: the extra state changes under the panel.
    p.extraState.oscTable[0] = other;
    panel->timerCallback();
    EXPECT_EQ(box->getText(), other);
    EXPECT_EQ(p.extraState.oscTable[0], other);
    // A name the bank does not have shows as text with nothing selected.
    p.extraState.oscTable[0] = "NOT A TABLE";
    panel->timerCallback();
    EXPECT_EQ(box->getText(), "NOT A TABLE");
    EXPECT_EQ(box->getSelectedId(), 0);
}
} // namespace vf::test
