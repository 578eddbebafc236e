// Pictures of the XY pad, the oscillator previews, the table step buttons, the envelope view and
// the filter curve at every UI scale, for a person to review (build/ui-shots/views-c/). Nothing
// is compared.

#include "KitViewHost.h"

#include "synth/WavetableBank.h"
#include "ui/kit/EnvView.h"
#include "ui/kit/FilterCurveView.h"
#include "ui/kit/OscWaveView.h"
#include "ui/kit/TableStepButton.h"
#include "ui/kit/UiScaleSettings.h"
#include "ui/kit/XyPadView.h"

namespace
{
/** Every view of this set on one sheet, filled with some content. */
struct ViewSheet : juce::Component
{
    // Places each view at a fixed spot on the sheet and fills it with sample content; the pad, the
    // envelope view and the filter curve are built on the tree passed in, so the parameter values
    // the test sets before building a sheet show in them.
    explicit ViewSheet(juce::AudioProcessorValueTreeState& tree) :
        pad(tree), env(tree, juce::Colour(0xff2dd4bf)), filter(tree, juce::Colour(0xfff5a623))
    {
        const auto& tables = vf::synth::WavetableBank::tables();
        pad.voiceMarkers = {{0.8f, 60}, {0.5f, 64}, {0.6f, 67}, {0.4f, 60}};
        pad.sidePoints = {{{-0.45f, 0.55f}, {0.35f, 0.55f}}};
        pad.setBounds(10, 10, 232, 232);
        env.setBounds(252, 10, 420, 234);
        filter.setBounds(682, 10, 328, 234);
        // With fewer than two tables the previews get no table and keep only their positions, so
        // the sheet still builds; both tables are needed because warped's first warp stage names
        // the second one.
        if (tables.size() >= 2)
        {
            warped.table = &tables[0];
            warped.tableName = tables[0].name;
            warped.warpStages[0] = {6, 0.6f, 2.0, tables[1].name, 0.0f};
            warped.warpStages[1] = {1, 0.4f, 1.0, {}, 0.0f};
            plain.table = &tables[1];
            plain.tableName = tables[1].name;
            // So the sheet shows three kinds of preview: warped with two warp stages, plain
            // switched off, and empty with no table assigned here.
            plain.enabled = false;
        }
        warped.tablePos = 0.5f;
        warped.voicePositions = {0.3f, 0.55f};
        plain.tablePos = 0.25f;
        empty.voicePositions = {0.8f};
        warped.setBounds(10, 254, 140, 78);
        plain.setBounds(160, 254, 140, 78);
        empty.setBounds(310, 254, 140, 78);
        previous.setBounds(460, 254, 24, 24);
        next.setBounds(490, 254, 24, 24);
        // The casts give the initializer list the single element type juce::Component*, so one
        // loop can add children of different view classes.
        for (juce::Component* c : {(juce::Component*) &pad, (juce::Component*) &env, (juce::Component*) &filter,
                                   (juce::Component*) &warped, (juce::Component*) &plain, (juce::Component*) &empty,
                                   (juce::Component*) &previous, (juce::Component*) &next})
            addAndMakeVisible(c);
        // 1020 x 342 covers every child with a 10 px margin: the filter curve ends at x = 682 +
        // 328 = 1010 and the previews at y = 254 + 78 = 332.
        setSize(1020, 342);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff101215)); }

    vf::ui::XyPadView pad;
    vf::ui::EnvView env;
    vf::ui::FilterCurveView filter;
    vf::ui::OscWaveView warped, plain, empty;
    // The two step buttons differ only in their label and flag: false for previous, true for next.
    vf::ui::TableStepButton previous{"previous table", false}, next{"next table", true};
};

class GraphicViewPictures : public vf::test::KitViewHost
{
};

TEST_F(GraphicViewPictures, OneSheetAtEveryScale)
{
    auto& tree = host.processor().parameters;
    // Plain values, each turned into 0..1 by its own parameter's range before it is set; every id
    // must exist, since getParameter's result is used without a null check.
    const std::pair<const char*, float> values[] = {
        {"viren_x", -30.0f},     {"viren_y", 70.0f},     {"env2_attack", 0.3f},   {"env2_decay", 0.8f},
        {"env2_sustain", 45.0f}, {"env2_release", 1.2f}, {"env2_curve_d", 60.0f}, {"flt1_mode", 0.0f},
        {"flt1_cutoff", 900.0f}, {"flt1_reso", 60.0f}};
    for (const auto& [id, plain] : values)
    {
        auto* p = tree.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }

    for (const float scale : UiScaleSettings::instance().allowedScales)
    {
        SCOPED_TRACE(scale);
        // A fresh sheet for each scale, since host.show takes ownership of the one passed to it.
        auto sheet = std::make_unique<ViewSheet>(tree);
        sheet->setLookAndFeel(&lookAndFeel);
        host.show(std::move(sheet), scale);
        host.pump(40);
        // Every scale saves under the same folder and name; only the file's existence is checked,
        // nothing in the picture.
        const auto file = host.savePng("views-c", "pad-osc-env-filter");
        EXPECT_TRUE(file.existsAsFile()) << file.getFullPathName();
    }
}
} // namespace
