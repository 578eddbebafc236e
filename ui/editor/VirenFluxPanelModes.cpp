// VirenFluxPanel: the page handlers that are not parameter attachments, and the refresh that keeps
// the mode-dependent controls in step with the sound.

#include "ui/editor/VirenFluxPanel.h"

#include "core/VirenFluxProcessor.h"
#include "ui/kit/StepRandomizer.h"

#include <cmath>

namespace
{
// Drag pixels per slot position. A 150 px drag gives 1.6, which rounds to 2 steps, and a 47 px
// drag gives 0.5, which rounds to 0.
constexpr float slotSpacing = 94.0f;

/** Writes a parameter's plain value, snapped to its range, as the host's automation. */
void writePlain(juce::RangedAudioParameter& param, float plain)
{
    const auto& range = param.getNormalisableRange();
    param.setValueNotifyingHost(range.convertTo0to1(range.snapToLegalValue(plain)));
}
} // namespace

// The choice index is written as the plain value. An unknown id is ignored.
void VirenFluxPanel::setChoiceParameter(const juce::String& paramId, int index)
{
    if (auto* param = parameter(paramId))
        writePlain(*param, (float) index);
}

bool VirenFluxPanel::isSelectedFxUnitOn() const
{
    // A missing on parameter counts as off.
    const auto* value = processor.parameters.getRawParameterValue("fx_" + fxUnitKeys()[clampFxUnit(fxUnit)] + "_on");
    return value != nullptr && value->load() >= 0.5f;
}

// True for `arp_mode` 2. For mode 1, there must be captured notes, and any other mode gives false.
bool VirenFluxPanel::canDragPhrase() const
{
    const int mode = (int) raw("arp_mode");
    if (mode == 2)
        return true;
    if (mode == 1)
        return !processor.getCapturedNotes().empty();
    return false;
}

void VirenFluxPanel::selectOscUnit(int unit)
{
    // The unit is stored first because `bindSectionControls` binds by the current unit.
    oscUnit = unit;
    bindSectionControls();
}

void VirenFluxPanel::selectFxUnit(int unit)
{
    fxUnit = unit;
    bindSectionControls();
}

void VirenFluxPanel::toggleFxUnit(int unit)
{
    // Flips the normalised value around 0.5, so any on value becomes 0 and any off value becomes
    // 1.
    if (auto* param = parameter("fx_" + fxUnitKeys()[clampFxUnit(unit)] + "_on"))
        param->setValueNotifyingHost(param->getValue() >= 0.5f ? 0.0f : 1.0f);
    refreshEffectEnableStates();
}

// Reorders the FX units with the delay held out. For example, with order [0,1,2,D], dragging unit
// 0 by 200 px gives 2 steps, making [1,2,0] and then [1,2,0,D]. The target is clamped to the
// list's ends. A unit not in the list, including the delay, leaves the order untouched.
void VirenFluxPanel::moveFxSlot(int unit, int distance)
{
    constexpr int delayUnit = vf::synth::fxDelaySlot;
    auto& order = processor.extraState.fxOrder;
    std::vector<int> list;
    for (int entry : order)
        if (entry != delayUnit)
            list.push_back(entry);

    const auto found = std::find(list.begin(), list.end(), unit);
    if (found == list.end())
        return;
    const int from = (int) std::distance(list.begin(), found);
    const int steps = (int) std::nearbyint((float) distance / slotSpacing); // halves go to the even neighbour
    const int to = juce::jlimit(0, (int) list.size() - 1, from + steps);
    if (to == from)
        return;

    list.erase(list.begin() + from);
    list.insert(list.begin() + to, unit);
    // The delay runs last, whatever place it had.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i < list.size() ? list[i] : delayUnit;
    order[order.size() - 1] = delayUnit;

    // Recompiles so the processor picks up the new order, then re-lays out the pages.
    processor.compileModulation();
    layoutPages();
}

void VirenFluxPanel::selectLane(int lane)
{
    arpLane = lane;
    arpStepView->lane = lane;
    refreshModeControls();
    arpStepView->repaint();
}

// Sets every step of one lane back to its default: degree 0, velocity 1, or X/Y 0. The default
// branch serves any lane other than the first three. `onChange` is called so the edit is reported
// like one made by drawing.
void VirenFluxPanel::resetLane(int lane)
{
    arpLane = lane;
    arpStepView->lane = lane;
    for (auto& step : *arpStepView->steps)
    {
        switch (lane)
        {
            case vf::ui::ArpStepView::noteLane: step.deg = 0; break;
            case vf::ui::ArpStepView::velocityLane: step.vel = 1.0f; break;
            case vf::ui::ArpStepView::xLane: step.x = 0.0f; break;
            default: step.y = 0.0f; break;
        }
    }
    if (arpStepView->onChange)
        arpStepView->onChange();
    arpStepView->repaint();
    refreshModeControls();
}

void VirenFluxPanel::randomizeSteps()
{
    const float density = raw("seq_density");
    const float range = raw("seq_range");
    const float scale = raw("seq_scale");
    const auto seed = (uint32_t) diceRandom.nextInt();
    // Density is a percentage mapped to 0..1, and range is clamped to 0..2. A fresh seed each
    // press gives a different phrase.
    vf::ui::randomizeSequence(processor.extraState.step, seed, (int) scale, juce::jlimit(0, 2, (int) range),
                              juce::jlimit(0.0f, 1.0f, density / 100.0f));
    processor.compileModulation();
    arpStepView->repaint();
}

void VirenFluxPanel::randomizeXy()
{
    vf::ui::randomizeXyPattern(processor.extraState.step, (uint32_t) diceRandom.nextInt());
    processor.compileModulation();
    arpStepView->repaint();
}

void VirenFluxPanel::editSeqKey()
{
    // Box id 1 means no key mode, and ids above 1 are key k − 2 (for example, id 5 gives key 3).
    // An id of 0 or less means nothing is selected, so nothing is written.
    const int k = seqKeyBox->getSelectedId();
    if (k <= 0)
        return;
    auto* mode = parameter("seq_key_mode");
    auto* key = parameter("seq_key");
    // Both gestures begin before either write and end after both, so the host sees one grouped
    // edit.
    if (mode != nullptr)
        mode->beginChangeGesture();
    if (key != nullptr)
        key->beginChangeGesture();
    if (mode != nullptr)
        writePlain(*mode, k == 1 ? 0.0f : 1.0f);
    if (k > 1 && key != nullptr)
        writePlain(*key, (float) (k - 2));
    if (mode != nullptr)
        mode->endChangeGesture();
    if (key != nullptr)
        key->endChangeGesture();
}

void VirenFluxPanel::syncSeqKeyBox()
{
    if (seqKeyBox == nullptr)
        return;
    // The inverse of `editSeqKey`. It sets the box without notification so that its change
    // handling does not fire.
    const int wanted = raw("seq_key_mode") < 0.5f ? 1 : (int) raw("seq_key") + 2;
    if (seqKeyBox->getSelectedId() != wanted)
        seqKeyBox->setSelectedId(wanted, juce::dontSendNotification);
}

void VirenFluxPanel::refreshModeControls()
{
    // Returns early until both the step view and slot box 8 exist.
    if (arpStepView == nullptr || fxSlotBoxes[8] == nullptr)
        return; // the pages are still being built

    // 1. Unit selectors.
    const auto select = [](auto& buttons, int index) {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setSelected((int) i == index);
    };
    select(oscSelectors, oscUnit);
    select(filterSelectors, filterUnit);
    select(envSelectors, envUnit);
    select(lfoSelectors, lfoUnit);

    // 2-3. Route and play mode.
    const float route = raw("flt_route");
    // The route is compared exactly with 0 and 1, so any other value leaves both buttons
    // unselected.
    filterRouteButtons[0]->setSelected(route == 0.0f);
    filterRouteButtons[1]->setSelected(route == 1.0f);
    const float playMode = raw("play_mode");
    for (size_t i = 0; i < playModeButtons.size(); ++i)
        playModeButtons[i]->setSelected(playMode == (float) i);

    // 4. SYNC shows its own toggle state, which its attachment keeps.
    lfoSyncButton->setSelected(lfoSyncButton->getToggleState());

    // 5. LOCK follows the bank silently: a lock set by a restore calls no onChange from here.
    if (arpLockLamp->getToggleState() != processor.presets.arpLock)
        arpLockLamp->setToggleState(processor.presets.arpLock, juce::dontSendNotification);

    // 6. ARP / SEQ mode and lanes.
    const float arpMode = raw("arp_mode");
    for (size_t i = 0; i < arpModeButtons.size(); ++i)
        arpModeButtons[i]->setSelected(arpMode == (float) i);
    for (size_t i = 0; i < laneButtons.size(); ++i)
        laneButtons[i]->setSelected((int) i == arpLane);

    // 7-10.
    refreshStepViewInputs();
    refreshLfoRate();
    // Only the view on the current tab is repainted.
    if (currentTab == 2)
        envView->repaint();
    else if (currentTab == 1)
        filterCurveView->repaint();
    else if (currentTab == 3)
    {
        // Units 8 and above use "rnd" parameters, and their playhead is set to −1 with no phase
        // computed.
        if (lfoUnit >= 8)
        {
            lfoEditorView->playhead = -1.0f;
        }
        else
        {
            const auto snapshot = processor.engine.latestUiSnapshot();
            // The phase offset percentage plus the engine's phase is wrapped into [0, 1). For
            // example, 25% and 0.9 give 1.15, which wraps to 0.15.
            const double phase = raw("lfo" + juce::String(lfoUnit + 1) + "_phase") / 100.0 + snapshot.lfo[lfoUnit];
            lfoEditorView->playhead = (float) (phase - std::floor(phase));
        }
        lfoEditorView->repaint();
    }
    refreshSlotBoxes();
}

void VirenFluxPanel::refreshStepViewInputs()
{
    auto& view = *arpStepView;
    // When `arp_mode` is 0, the current step is −1.
    const int current = (int) raw("arp_mode") != 0 ? processor.arp.currentStep.load(std::memory_order_relaxed) : -1;
    const int count = (int) std::nearbyint(raw("arp_length")); // halves to even
    const auto notes = processor.getCapturedNotes();
    // With no captured notes, 60 is the base note.
    const int base = notes.empty() ? 60 : notes.back().note;
    const int scale = (int) raw("seq_scale");
    const int keyMode = (int) raw("seq_key_mode");
    const int key = (int) raw("seq_key");

    // The view repaints only when one of its inputs changes and only while tab 7 shows. The MIDI
    // button repaints on every refresh on tab 7.
    if (current != view.currentStep || count != view.stepCount || base != view.baseNote || scale != view.scaleIndex
        || keyMode != view.keyMode || key != view.key)
    {
        view.currentStep = current;
        view.stepCount = count;
        view.baseNote = base;
        view.scaleIndex = scale;
        view.keyMode = keyMode;
        view.key = key;
        if (currentTab == 7)
            view.repaint();
    }
    if (currentTab == 7)
        arpMidiButton->repaint();
}

void VirenFluxPanel::refreshLfoRate()
{
    const int n = lfoUnit;
    // Units 0–7 are "lfoN_" and the rest are "rndN_". For example, unit 9 gives "rnd2_".
    const juce::String prefix = n < 8 ? "lfo" + juce::String(n + 1) + "_" : "rnd" + juce::String(n - 7) + "_";
    const bool sync = raw(prefix + "sync") >= 0.5f;
    // RATE is re-attached only when the sync state flips. `lfoRateIsNote` records which parameter
    // is bound, "note" when synced and "period" otherwise.
    if (sync == lfoRateIsNote)
        return;
    lfoRateIsNote = sync;
    attachKnob(*lfoKnobs[0], prefix + (sync ? "note" : "period"), "RATE");
}

void VirenFluxPanel::refreshSlotBoxes()
{
    for (auto& box : fxSlotBoxes)
    {
        const juce::String prefix = "fx_" + fxUnitKeys()[box->unitIndex] + "_";
        const bool on = raw(prefix + "on") >= 0.5f;
        const float mix = raw(prefix + "mix") / 100.0f;
        // A box repaints only when its on flag flips or its mix, as a percentage over 100, moves
        // by more than 0.005.
        if (on != box->unitOn || std::abs(mix - box->mix) > 0.005f)
        {
            box->unitOn = on;
            box->mix = mix;
            box->repaint();
        }
    }
}
