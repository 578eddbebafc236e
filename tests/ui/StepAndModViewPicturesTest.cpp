// Pictures of the LFO editor, the modulation list, the step view and the MIDI drag button at
// every UI scale, for a person to review (build/ui-shots/views-b/). Nothing is compared.

#include "KitViewHost.h"

#include "synth/ModulationSources.h"
#include "ui/kit/ArpMidiButton.h"
#include "ui/kit/ArpStepView.h"
#include "ui/kit/LfoEditorView.h"
#include "ui/kit/ModListView.h"
#include "ui/kit/StepRandomizer.h"
#include "ui/kit/UiScaleSettings.h"

namespace
{
/** Every view of this set on one sheet, filled with some content. */
struct ViewSheet : juce::Component
{
    // Builds every view in fixed sheet coordinates on an 860 x 898 sheet. The LFO editor, the step
    // lanes and the modulation list are pointed at the processor's extra state. The host then
    // scales the whole sheet.
    ViewSheet(VirenFluxProcessor& processor, ExtraState& extra) :
        modList(processor.parameters, extra, vf::synth::modSourceNames(), processor.engine.modDestinationIds())
    {
        // The LFO editor keeps only a pointer to the first curve, so the processor's extra state
        // must outlive the sheet.
        lfo.model = &extra.lfoCurve[0];
        lfo.playhead = 0.62f;
        lfo.dragSegment = 2;
        lfo.setBounds(10, 10, 416, 216);
        random.setBounds(434, 10, 416, 216);
        modList.setBounds(10, 236, 840, 226);
        // All four lanes share one step array and differ only in which lane they show. Rows start
        // at y = 472 and advance by 96 (90 tall plus a 6 gap). Lane 3 ends at 760 + 90 = 850, just
        // above the MIDI buttons at 862.
        for (int lane = 0; lane < 4; ++lane)
        {
            auto& view = *steps[(size_t) lane];
            view.steps = &extra.step;
            view.lane = lane;
            view.stepCount = 12;
            view.currentStep = 5;
            view.setBounds(10, 472 + 96 * lane, 752, 90);
            addAndMakeVisible(view);
        }
        // Hover is forced on for one MIDI button, and the other's canDrag always returns false.
        // The picture thus shows both states side by side.
        midi.hover = true;
        midi.setBounds(10, 862, 170, 26);
        midiDimmed.canDrag = [] { return false; };
        midiDimmed.setBounds(190, 862, 170, 26);
        // The casts give the initializer list one common element type.
        for (juce::Component* c : {(juce::Component*) &lfo, (juce::Component*) &random, (juce::Component*) &modList,
                                   (juce::Component*) &midi, (juce::Component*) &midiDimmed})
            addAndMakeVisible(c);
        setSize(860, 898);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101215)); }

    vf::ui::LfoEditorView lfo{OmbrivaleTheme::violet}, random{OmbrivaleTheme::violet};
    vf::ui::ModListView modList;
    std::array<std::unique_ptr<vf::ui::ArpStepView>, 4> steps{
        std::make_unique<vf::ui::ArpStepView>(OmbrivaleTheme::violet),
        std::make_unique<vf::ui::ArpStepView>(OmbrivaleTheme::violet),
        std::make_unique<vf::ui::ArpStepView>(OmbrivaleTheme::violet),
        std::make_unique<vf::ui::ArpStepView>(OmbrivaleTheme::violet)};
    vf::ui::ArpMidiButton midi{OmbrivaleTheme::violet}, midiDimmed{OmbrivaleTheme::violet};
};

class StepAndModViewPictures : public vf::test::KitViewHost
{
};

TEST_F(StepAndModViewPictures, OneSheetAtEveryScale)
{
    auto& processor = host.processor();
    auto& extra = processor.extraState;
    extra.lfoCurve[0] = {
        {0.0f, 0.1f, 0.6f}, {0.2f, 0.9f, -0.4f}, {0.45f, 0.35f, 0.0f}, {0.7f, 1.0f, 0.8f}, {1.0f, 0.1f, 0.0f}};
    // Four modulation rows with different sources, destinations and flags, so the list shows
    // varied rows.
    extra.mod[0] = {"LFO1", "osca_pos", false, 0.0f, true};
    extra.mod[1] = {"ENV2", "flt1_cutoff", true, 0.4f, true};
    extra.mod[2] = {"MACRO1", "fx_delay_mix", false, -0.6f, false};
    extra.mod[3] = {"VELOCITY", "env1_attack", false, 0.0f, true};
    // Sets the amounts through parameters "mod01_amt" to "mod04_amt". Plain values are converted
    // to 0..1 before being set, e.g. row 2 asks for 100 in plain units.
    for (const auto& [row, plain] : {std::pair{0, 45.0f}, {1, -70.0f}, {2, 100.0f}, {3, 12.0f}})
    {
        auto* p = processor.parameters.getParameter("mod0" + juce::String(row + 1) + "_amt");
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    // Fixed seeds, so every run draws the same steps and the pictures stay comparable by eye.
    vf::ui::randomizeSequence(extra.step, 20261215u, 0, 1, 0.75f);
    vf::ui::randomizeXyPattern(extra.step, 7u);

    // A new sheet is built for each scale, because host.show takes ownership of the one it is
    // given.
    for (const float scale : UiScaleSettings::instance().allowedScales)
    {
        SCOPED_TRACE(scale);
        auto sheet = std::make_unique<ViewSheet>(processor, extra);
        sheet->setLookAndFeel(&lookAndFeel);
        host.show(std::move(sheet), scale);
        // Pumping lets pending paints run before the window is saved.
        host.pump(40);
        const auto file = host.savePng("views-b", "lfo-mod-steps-midi");
        EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
    }
}
} // namespace
