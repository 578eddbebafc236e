// VirenFluxPanel: binding the shared page controls to the selected units' parameters.

#include "ui/editor/VirenFluxPanel.h"

#include "core/VirenFluxProcessor.h"
#include "fx/FxUnits.h"

namespace
{
// Indexed by oscUnit 0..2, for oscillators A, B and C.
const char* const oscParamPrefixes[] = {"osca_", "oscb_", "oscc_"};
} // namespace

const juce::StringArray& VirenFluxPanel::fxUnitKeys()
{
    // Built once, on the first call, from vf::synth::fxUnits in list order, so a key's index is
    // the unit number. Local static initialisation is thread-safe in C++.
    static const juce::StringArray keys = []
    {
        juce::StringArray k;
        for (const auto* unit : vf::synth::fxUnits)
            k.add(unit->key);
        return k;
    }();
    return keys;
}

const juce::StringArray& VirenFluxPanel::fxUnitCaptions()
{
    static const juce::StringArray captions = []
    {
        juce::StringArray c;
        for (const auto* unit : vf::synth::fxUnits)
            c.add(unit->caption);
        return c;
    }();
    return captions;
}

// One row per unit, built once. Suffixes keep their leading '#' or '!', which bindFxControls
// reads. clampFxUnit keeps the index inside the table.
const std::vector<VirenFluxPanel::FxControl>& VirenFluxPanel::fxUnitControls(int unit)
{
    using Row = std::vector<FxControl>;
    static const auto table = []
    {
        std::array<Row, vf::synth::numFxUnits> rows;
        for (size_t u = 0; u < rows.size(); ++u)
            for (const auto& control : vf::synth::fxUnits[u]->controls)
                rows[u].push_back({control.suffix, control.caption});
        return rows;
    }();
    return table[(size_t) clampFxUnit(unit)];
}

void VirenFluxPanel::bindSectionControls()
{
    // Returns until the tab buttons and the OSC and ARP knobs exist. The whole rebind is safe to
    // repeat whenever a unit selection changes.
    if (tabButtons[0] == nullptr || oscKnobs.empty() || arpKnobs.empty())
        return; // the pages are still being built

    // 1-2. OSC.
    bindOscControls();

    // 3. FILTER.
    {
        // filterUnit is 0-based, so unit 0 binds "flt1_*" ids.
        const juce::String prefix = "flt" + juce::String(filterUnit + 1) + "_";
        attachButton(*filterOnLamp, prefix + "on");
        attachComboBox(*filterTypeBox, prefix + "type", {});
        attachComboBox(*filterModeBox, prefix + "mode", {});
        attachComboBox(*filterPolBox, prefix + "comb_pol", {});
        const char* const suffixes[] = {"cutoff", "reso", "drive", "keytrk", "env_amt"};
        const char* const captions[] = {"CUTOFF", "RESO", "DRIVE", "KEY TRK", "ENV AMT"};
        for (int i = 0; i < 5; ++i)
            attachKnob(*filterKnobs[(size_t) i], prefix + suffixes[i], captions[i]);
        attachKnob(*filterKnobs[5], "flt_blend", "BLEND"); // one blend for both filters
    }

    // 4. ENV (AMP is envelope 1).
    {
        const juce::String prefix = "env" + juce::String(envUnit + 1) + "_";
        const char* const suffixes[] = {"delay", "attack", "hold", "decay", "sustain", "release", "curve_a", "curve_d", "curve_r"};
        const char* const captions[] = {"DELAY", "ATTACK", "HOLD", "DECAY", "SUSTAIN", "RELEASE", "CURVE A", "CURVE D", "CURVE R"};
        // Suffixes are indexed by envKnobs' size, so envKnobs must not hold more than nine knobs.
        // envUnit 0 binds "env1_*".
        for (size_t i = 0; i < envKnobs.size(); ++i)
            attachKnob(*envKnobs[i], prefix + suffixes[i], captions[i]);
    }

    // 5. LFO or random source.
    {
        // Units 0..7 are LFOs. From 8 on they are random sources numbered from 1, so lfoUnit 8
        // gives "rnd1_".
        const bool isLfo = lfoUnit < 8;
        const juce::String prefix = isLfo ? "lfo" + juce::String(lfoUnit + 1) + "_" : "rnd" + juce::String(lfoUnit - 7) + "_";
        // The sync value is read at bind time. The RATE knob follows a later sync toggle only
        // after another rebind.
        lfoRateIsNote = raw(prefix + "sync") >= 0.5f;
        attachKnob(*lfoKnobs[0], prefix + (lfoRateIsNote ? "note" : "period"), "RATE");
        if (isLfo)
        {
            attachKnob(*lfoKnobs[1], prefix + "fade", "FADE");
            attachKnob(*lfoKnobs[2], prefix + "phase", "PHASE");
        }
        else
        {
            // Random sources have no fade or phase. Releasing these knobs keeps them from staying
            // bound to the previous LFO's parameters.
            releaseControl(*lfoKnobs[1]);
            releaseControl(*lfoKnobs[2]);
        }
        lfoKnobs[1]->setVisible(currentTab == 3 && isLfo);
        lfoKnobs[2]->setVisible(currentTab == 3 && isLfo);
        attachButton(*lfoSyncButton, prefix + "sync");
        attachComboBox(*lfoModeBox, prefix + "mode", {});
        attachComboBox(*lfoTriggerBox, prefix + "voice", {});
    }

    // 6-8. FX.
    bindFxControls();
    for (auto& box : fxSlotBoxes)
    {
        const bool selected = box->unitIndex == fxUnit;
        // Only boxes whose highlight flips are repainted.
        if (box->selected != selected)
        {
            box->selected = selected;
            box->repaint();
        }
    }
    refreshEffectEnableStates();

    // 9-11. Views.
    envView->envIndex = envUnit;
    envView->repaint();
    filterCurveView->filterIndex = filterUnit;
    filterCurveView->repaint();
    // Random sources have no curve, so the editor gets a null model.
    lfoEditorView->model = lfoUnit < 8 ? &processor.extraState.lfoCurve[(size_t) lfoUnit] : nullptr;
    lfoEditorView->repaint();
    if (currentTab == 4)
        modListView->setFirstRow(modListView->getFirstRow());

    // 12. OSC colours.
    const auto colour = oscUnitColour(oscUnit);
    for (auto& knob : oscKnobs)
    {
        // Only knobs whose colour changes are repainted.
        if (knob->customColour != colour)
        {
            knob->customColour = colour;
            knob->repaint();
        }
    }
    oscPhaseLamp->setLedColour(colour);

    // 13-14.
    refreshModeControls();
    repaint();
}

void VirenFluxPanel::bindOscControls()
{
    // Units 0..2 are oscillators, 3 is SUB, and any higher unit is NOISE. They use 9, 1 and 2
    // knobs respectively.
    const bool oscillator = oscUnit <= 2;
    for (auto* box : {warp1TypeBox.get(), warp1SrcBox.get(), warp2TypeBox.get(), warp2SrcBox.get()})
        box->setVisible(currentTab == 0 && oscillator);
    const int knobsUsed = oscillator ? 9 : (oscUnit == 3 ? 1 : 2);
    for (int j = 0; j < (int) oscKnobs.size(); ++j)
        oscKnobs[(size_t) j]->setVisible(currentTab == 0 && j < knobsUsed);

    if (oscillator)
    {
        const juce::String prefix = oscParamPrefixes[oscUnit];
        oscPhaseLamp->setText("RANDOM PHASE");
        attachButton(*oscPhaseLamp, prefix + "phase_rand");
        attachComboBox(*oscRouteBox, prefix + "dest", {});
        attachComboBox(*oscStackBox, prefix + "stack", {});
        const char* const suffixes[] = {"oct", "semi", "fine", "pan", "phase", "detune", "blend", "warp1_amt", "warp2_amt"};
        const char* const captions[] = {"OCT", "SEMI", "FINE", "PAN", "PHASE", "DETUNE", "BLEND", "WARP 1", "WARP 2"};
        // The loop indexes nine suffixes by oscKnobs' size, so oscKnobs must not hold more than
        // nine knobs.
        for (size_t j = 0; j < oscKnobs.size(); ++j)
            attachKnob(*oscKnobs[j], prefix + suffixes[j], captions[j]);
        attachComboBox(*warp1TypeBox, prefix + "warp1_type", "WARP 1: ");
        attachComboBox(*warp1SrcBox, prefix + "warp1_src", "SRC: ");
        attachComboBox(*warp2TypeBox, prefix + "warp2_type", "WARP 2: ");
        attachComboBox(*warp2SrcBox, prefix + "warp2_src", "SRC: ");
        return;
    }

    // SUB or NOISE; the warp boxes keep their last oscillator binding while hidden.
    const bool sub = oscUnit == 3;
    const juce::String prefix = sub ? "sub_" : "noise_";
    oscPhaseLamp->setText(sub ? "SUB ON" : "NOISE ON");
    attachButton(*oscPhaseLamp, prefix + "on");
    attachComboBox(*oscRouteBox, prefix + "dest", {});
    attachComboBox(*oscStackBox, sub ? "sub_shape" : "noise_type", {});
    attachKnob(*oscKnobs[0], prefix + "level", "LEVEL");
    if (!sub)
        attachKnob(*oscKnobs[1], "noise_tone", "TONE");
    // Knobs past those used are released, so they keep no oscillator binding.
    for (int j = knobsUsed; j < (int) oscKnobs.size(); ++j)
        releaseControl(*oscKnobs[(size_t) j]);
}

void VirenFluxPanel::bindFxControls()
{
    // Controls are placed left to right in 84 px slots from x 28, so the third control (n = 2)
    // sits at x 196. A '#' suffix binds a choice box and a '!' suffix binds the one sync lamp;
    // each has its marker stripped. Any other suffix binds a knob.
    const int unit = clampFxUnit(fxUnit);
    const juce::String prefix = "fx_" + fxUnitKeys()[unit] + "_";
    size_t knobsUsed = 0, boxesUsed = 0;
    bool switchUsed = false;
    const bool shown = currentTab == 5;

    const auto& controls = fxUnitControls(unit);
    for (size_t n = 0; n < controls.size(); ++n)
    {
        const auto& [suffix, caption] = controls[n];
        const int x = 28 + 84 * (int) n;
        if (suffix.startsWithChar('#'))
        {
            // Extra boxes or knobs beyond those available are skipped, but their slot still
            // advances x, because n counts every control.
            if (boxesUsed >= fxChoiceBoxes.size())
                continue;
            auto& box = *fxChoiceBoxes[boxesUsed++];
            attachComboBox(box, prefix + suffix.substring(1), {});
            box.setBounds(x, 735, 80, 26);
            controlCaptions[&box] = caption;
        }
        else if (suffix.startsWithChar('!'))
        {
            switchUsed = true;
            // Every '!' control binds the same lamp, so with more than one, the last binding wins.
            attachButton(*fxSyncLamp, prefix + suffix.substring(1));
            fxSyncLamp->setBounds(x, 735, 80, 26);
        }
        else
        {
            if (knobsUsed >= fxKnobs.size())
                continue;
            auto& knob = *fxKnobs[knobsUsed++];
            attachKnob(knob, prefix + suffix, caption);
            knob.setBounds(x, 708, 80, 80);
        }
    }

    // Unused knobs, boxes and the lamp are hidden and released, so none stays bound to the
    // previous unit's parameters.
    for (size_t i = 0; i < fxKnobs.size(); ++i)
    {
        fxKnobs[i]->setVisible(shown && i < knobsUsed);
        if (i >= knobsUsed)
            releaseControl(*fxKnobs[i]);
    }
    for (size_t i = 0; i < fxChoiceBoxes.size(); ++i)
    {
        fxChoiceBoxes[i]->setVisible(shown && i < boxesUsed);
        if (i >= boxesUsed)
            releaseControl(*fxChoiceBoxes[i]);
    }
    fxSyncLamp->setVisible(shown && switchUsed);
    if (!switchUsed)
        releaseControl(*fxSyncLamp);
}
