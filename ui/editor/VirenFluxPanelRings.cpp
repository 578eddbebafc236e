// VirenFluxPanel: the modulation rings around modulated knobs, their drags and hover text, the
// "Remove modulation" menu, and the panel's press and release handling.

#include "ui/editor/VirenFluxPanel.h"

#include "core/InterfaceLanguage.h"
#include "core/VirenFluxProcessor.h"
#include "ui/kit/OmbrivaleTheme.h"

namespace
{
constexpr int numKinds = 5;
// Radial gap between rings: ring j is drawn at r0 + 4 * j, and hitModRing maps a distance back to
// a ring with the same spacing, so the two must stay in step.
constexpr float ringSpacing = 4.0f;
constexpr float ringThickness = 3.0f;
constexpr float dotSize = 7.0f;

/** A row that moves the parameter: on, with a source, aimed at it. */
bool isConnection(const ModRow& row, const juce::String& paramId)
{
    // A row that is on and aimed at the parameter but has an empty source is not a connection, so
    // it draws no ring and gets no drag.
    return row.on && row.src.isNotEmpty() && row.dst == paramId;
}

// Reads the normalised value, clamps it to 0..1, maps it into the parameter's own range and snaps
// it to a legal step. The result serves as a drag's baseline and as the amount shown in text.
float plainValueOf(const juce::RangedAudioParameter& param)
{
    const auto& range = param.getNormalisableRange();
    return range.snapToLegalValue(param.convertFrom0to1(juce::jlimit(0.0f, 1.0f, param.getValue())));
}

// Snapping first keeps the written value inside the range (snapToLegalValue clamps to the range
// ends). Writing through setValueNotifyingHost lets the host record the change inside the open
// gesture.
void writePlainValue(juce::RangedAudioParameter& param, float plain)
{
    param.setValueNotifyingHost(param.convertTo0to1(param.getNormalisableRange().snapToLegalValue(plain)));
}

// Rounds to a whole number and adds a plus sign for zero and positive values: 12.6 gives "+13",
// -3.2 gives "-3", and 0 gives "+0".
juce::String signedAmount(float amount)
{
    return (amount >= 0.0f ? "+" : "") + juce::String(juce::roundToInt(amount));
}

/** Where a ring's geometry starts: the knob's centre and base radius, in panel coordinates. */
struct RingFrame
{
    juce::Point<float> centre;
    float r0 = 0.0f;
    // Rotary start and end angles in radians. They stay zero when the knob is not a Slider, so
    // every position then maps to angle 0.
    float start = 0.0f, end = 0.0f;

    // Clamps the position to 0..1 and interpolates linearly. For example, with start -2.4 and end
    // 2.4, position 0.75 gives -2.4 + 0.75 * 4.8 = 1.2. A value plus modulation that runs past
    // either end is pinned there, so an arc never leaves the knob's travel.
    float angleOf(float position) const { return start + juce::jlimit(0.0f, 1.0f, position) * (end - start); }
    juce::Point<float> pointAt(float radius, float angle) const
    {
        // Angles run clockwise from twelve o'clock (x by sine, y by minus cosine, since y grows
        // downward), the same convention as the slider's rotary angles.
        return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
    }
};

RingFrame ringFrameOf(const juce::Component& panel, const juce::Component& knob)
{
    // Maps the knob's bounds from its parent's coordinates into the panel's, so rings painted over
    // the children land on the knob even when it sits inside a nested component.
    const auto b = panel.getLocalArea(knob.getParentComponent(), knob.getBounds()).toFloat();
    RingFrame frame;
    frame.centre = {b.getX() + b.getWidth() / 2.0f, b.getY() + b.getHeight() / 2.0f};
    // Only the width is used, so a non-square knob takes its radius from its width. For example,
    // an 80 px wide knob gives r0 = 38.
    frame.r0 = b.getWidth() / 2.0f - 2.0f;
    if (auto* slider = dynamic_cast<const juce::Slider*>(&knob))
    {
        const auto rotary = slider->getRotaryParameters();
        frame.start = rotary.startAngleRadians;
        frame.end = rotary.endAngleRadians;
    }
    return frame;
}
} // namespace

// Case-sensitive prefix test, checked in this order: "LFO3" gives 1, "MACRO2" gives 3, and
// anything else, including an empty name, gives 4. The number is both the ring's place in the
// stacking order and its colour index.
int VirenFluxPanel::modSourceKind(const juce::String& sourceName)
{
    if (sourceName.startsWith("ENV"))
        return 0;
    if (sourceName.startsWith("LFO"))
        return 1;
    if (sourceName.startsWith("RND"))
        return 2;
    if (sourceName.startsWith("MACRO"))
        return 3;
    return 4;
}

// Any kind outside 0..3, including a negative one, falls through to otherRingColour.
juce::Colour VirenFluxPanel::modRingColour(int kind)
{
    switch (kind)
    {
        case 0: return OmbrivaleTheme::lime;
        case 1: return OmbrivaleTheme::cyan;
        case 2: return OmbrivaleTheme::azure;
        case 3: return OmbrivaleTheme::violet;
        default: return juce::Colour(otherRingColour);
    }
}

// Collects the distinct kinds in ascending order, whatever the order or number of rows.
// paintOverChildren stacks rings in the same order from the inside out, so an index into this
// vector is a ring index.
std::vector<int> VirenFluxPanel::modKindsForParam(const juce::String& paramId) const
{
    std::array<bool, numKinds> present{};
    for (const auto& row : processor.extraState.mod)
        if (isConnection(row, paramId))
            present[(size_t) modSourceKind(row.src)] = true;
    std::vector<int> kinds;
    for (int k = 0; k < numKinds; ++k)
        if (present[(size_t) k])
            kinds.push_back(k);
    return kinds;
}

bool VirenFluxPanel::isPresetBrowserShown() const
{
    return presetBrowser != nullptr && presetBrowser->isVisible();
}

//==============================================================================
void VirenFluxPanel::paintOverChildren(juce::Graphics& g)
{
    // While the preset browser is shown no rings are drawn. beginModRingDrag and
    // updateRingHoverText make the same test, so hidden rings cannot be dragged or hovered either.
    if (isPresetBrowserShown())
        return;

    const auto& snapshot = processor.engine.latestUiSnapshot();
    const auto& rows = processor.extraState.mod;

    for (const auto& [knob, paramId] : knobParamIds)
    {
        if (!knob->isVisible())
            continue;

        // Per kind, upper and lower hold how far modulation reaches above and below the knob's
        // value, as fractions of its normalised travel.
        std::array<bool, numKinds> present{};
        std::array<float, numKinds> upper{}, lower{};
        for (size_t r = 0; r < rows.size(); ++r)
        {
            if (!isConnection(rows[r], paramId))
                continue;
            const auto* amount = processor.parameters.getRawParameterValue(modAmountId((int) r));
            // A missing amount parameter counts as 0. Amounts run in percent, so 50 becomes 0.5.
            const float f = (amount != nullptr ? amount->load() : 0.0f) / 100.0f;
            const auto k = (size_t) modSourceKind(rows[r].src);
            present[k] = true;
            // A bipolar row spreads by |f| to both sides, while a unipolar row reaches only in the
            // direction of its sign. For example, for one kind, a bipolar 30 plus a unipolar -20
            // gives upper 0.3 and lower -0.3 - 0.2 = -0.5.
            if (rows[r].bipolar)
            {
                upper[k] += std::abs(f);
                lower[k] -= std::abs(f);
            }
            else if (f >= 0.0f)
                upper[k] += f;
            else
                lower[k] += f;
        }

        auto* param = parameter(paramId);
        // A component that is not a Slider, or has no parameter, draws nothing. Its accumulated
        // spans are discarded.
        if (dynamic_cast<juce::Slider*>(knob) == nullptr || param == nullptr)
            continue;
        const float v = param->getValue();
        const auto frame = ringFrameOf(*this, *knob);

        // j counts the rings drawn so far. Kinds that are absent take no slot, so the rings
        // present pack outward from r0 without gaps.
        int j = 0;
        juce::Colour firstColour;
        for (int k = 0; k < numKinds; ++k)
        {
            if (!present[(size_t) k])
                continue;
            const float radius = frame.r0 + ringSpacing * (float) j;
            juce::Path arc;
            // Runs from v + lower to v + upper, clamped by angleOf. For example, v = 0.5, lower
            // -0.5 and upper 0.3 give an arc from 0 to 0.8 of the knob's travel.
            arc.addCentredArc(frame.centre.x, frame.centre.y, radius, radius, 0.0f, frame.angleOf(v + lower[(size_t) k]),
                              frame.angleOf(v + upper[(size_t) k]), true);
            g.setColour(modRingColour(k));
            g.strokePath(arc, juce::PathStrokeType(ringThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            // The innermost ring's colour is kept for the dot.
            if (j == 0)
                firstColour = modRingColour(k);
            ++j;
        }
        if (j == 0)
            continue;

        // The dot: where the modulated value is now, while a voice sounds.
        const int e = destinationIds.indexOf(paramId);
        // e indexes the snapshot's per-destination arrays, so it must also be below
        // maxDestinations. A parameter that is absent from destinationIds gives -1 and no dot.
        if (snapshot.voiceCount > 0 && e >= 0 && e < vf::synth::EngineUiSnapshot::maxDestinations && snapshot.destModulated[e])
        {
            // The dot sits on the innermost ring at the angle of the engine's current modulated
            // value.
            const auto centre = frame.pointAt(frame.r0, frame.angleOf(snapshot.destValue[e]));
            g.setColour(firstColour);
            g.fillEllipse(centre.x - dotSize / 2.0f, centre.y - dotSize / 2.0f, dotSize, dotSize);
        }
    }
}

// The point is in panel coordinates. The accepted band runs from 6 px inside r0 to 3 px outside
// the outermost ring: with r0 = 38 and two kinds, that is 32..45. The ring index is the rounded (d
// - r0) / 4, clamped. For example, d = 41 gives 0.75, which rounds to 1, the second kind, and d =
// 33 gives -1.25, which clamps to 0. paramId and kind are filled only when they are not null.
bool VirenFluxPanel::hitModRing(const juce::Component* knob, juce::Point<int> point, juce::String* paramId, int* kind) const
{
    // The map is keyed by non-const pointers. find only compares, so the const_cast writes
    // nothing.
    const auto it = knobParamIds.find(const_cast<juce::Component*>(knob));
    if (it == knobParamIds.end() || !knob->isVisible())
        return false;
    const auto kinds = modKindsForParam(it->second);
    if (kinds.empty())
        return false;

    const auto frame = ringFrameOf(*this, *knob);
    const float d = frame.centre.getDistanceFrom(point.toFloat());
    const int n = (int) kinds.size();
    if (d < frame.r0 - 6.0f || d > frame.r0 + ringSpacing * (float) (n - 1) + 3.0f)
        return false;

    const int index = juce::jlimit(0, n - 1, juce::roundToInt((d - frame.r0) / ringSpacing));
    if (paramId != nullptr)
        *paramId = it->second;
    if (kind != nullptr)
        *kind = kinds[(size_t) index];
    return true;
}

bool VirenFluxPanel::beginModRingDrag(const juce::Component* knob, juce::Point<int> point)
{
    juce::String paramId;
    int kind = -1;
    if (isPresetBrowserShown() || !hitModRing(knob, point, &paramId, &kind))
        return false;

    // Clearing first drops any rows and fromPanel flag left over from an earlier drag.
    modRingDrag = {};
    modRingDrag.destinationId = paramId;
    modRingDrag.startY = point.y;
    const auto& rows = processor.extraState.mod;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        // Every connected row of the hit kind joins the drag, so one arc moves all of that kind's
        // rows together.
        if (!isConnection(rows[r], paramId) || modSourceKind(rows[r].src) != kind)
            continue;
        if (auto* amount = parameter(modAmountId((int) r)))
        {
            modRingDrag.rows.push_back((int) r);
            modRingDrag.startAmounts.push_back(plainValueOf(*amount));
            // Each row recorded here has an open gesture. endModRingDrag closes exactly these
            // rows, so rows must only be added together with beginChangeGesture.
            amount->beginChangeGesture();
        }
    }
    // The drag counts as started only if at least one row had an amount parameter.
    modRingDrag.active = !modRingDrag.rows.empty();
    return modRingDrag.active;
}

void VirenFluxPanel::dragModRing(int y, bool fine)
{
    if (!modRingDrag.active)
        return;
    // Up raises: 2 pixels per amount unit, 10 with Shift.
    const float delta = (float) (modRingDrag.startY - y) * (fine ? 0.1f : 0.5f);
    for (size_t i = 0; i < modRingDrag.rows.size(); ++i)
        if (auto* amount = parameter(modAmountId(modRingDrag.rows[i])))
            writePlainValue(*amount, juce::jlimit(-100.0f, 100.0f, modRingDrag.startAmounts[i] + delta));
    if (modListView != nullptr)
        modListView->setFirstRow(modListView->getFirstRow());
    repaint();
}

void VirenFluxPanel::endModRingDrag()
{
    if (!modRingDrag.active)
        return;
    for (int r : modRingDrag.rows)
        if (auto* amount = parameter(modAmountId(r)))
            amount->endChangeGesture();
    // Resetting clears active and fromPanel, so later drags and a panel mouseUp do nothing until a
    // new drag begins.
    modRingDrag = {};
}

juce::String VirenFluxPanel::modRingDragText() const
{
    // Only the first row's amount is shown. More rows add a count, so three rows give something
    // like "LFO1 -> Cutoff: +25 (+2)". If the destination parameter is missing, its id is shown in
    // place of its name.
    if (!modRingDrag.active || modRingDrag.rows.empty())
        return {};
    const int r = modRingDrag.rows.front();
    auto* destination = parameter(modRingDrag.destinationId);
    auto* amount = parameter(modAmountId(r));
    auto text = processor.extraState.mod[(size_t) r].src + " -> "
                + (destination != nullptr ? destination->getName(64) : modRingDrag.destinationId) + ": "
                + signedAmount(amount != nullptr ? plainValueOf(*amount) : 0.0f);
    if (modRingDrag.rows.size() > 1)
        text << " (+" << (int) modRingDrag.rows.size() - 1 << ")";
    return text;
}

void VirenFluxPanel::updateRingHoverText(juce::Point<int> point)
{
    // Cleared first, so a point that misses every ring leaves no text.
    ringHoverText = {};
    if (isPresetBrowserShown())
        return;
    for (const auto& [knob, id] : knobParamIds)
    {
        juce::String paramId;
        int kind = -1;
        // The first knob in the map's order whose ring is hit supplies the text. Its rows of the
        // hit kind are listed with their raw amounts.
        if (!hitModRing(knob, point, &paramId, &kind))
            continue;
        juce::StringArray parts;
        const auto& rows = processor.extraState.mod;
        for (size_t r = 0; r < rows.size(); ++r)
        {
            if (!isConnection(rows[r], paramId) || modSourceKind(rows[r].src) != kind)
                continue;
            const auto* amount = processor.parameters.getRawParameterValue(modAmountId((int) r));
            parts.add(rows[r].src + " " + signedAmount(amount != nullptr ? amount->load() : 0.0f));
        }
        ringHoverText = parts.joinIntoString(", ")
                        + tr(u8"  弧を上下にドラッグでモジュレーションの量（Shift で細かく）",
                             "  Drag the arc up / down to change the amount (Shift: fine)");
        return;
    }
}

//==============================================================================
void VirenFluxPanel::installRingHooks()
{
    // Only the knobs bound now: a page knob bound first after a unit change gets none.
    for (const auto& [component, id] : knobParamIds)
    {
        // Components that are not OmbrivaleKnob get no hooks. The lambdas capture the panel's raw
        // pointer.
        if (auto* knob = dynamic_cast<OmbrivaleKnob*>(component))
        {
            // The hook's result is beginModRingDrag's: true only when the press started a ring
            // drag.
            knob->gestureHooks.onMouseDown = [this](const juce::MouseEvent& e) { return onKnobRingMouseDown(e); };
            knob->gestureHooks.onMouseDrag = [this](const juce::MouseEvent& e) { onKnobRingDrag(e); };
            knob->gestureHooks.onMouseUp = [this](const juce::MouseEvent& e) { onKnobRingMouseUp(e); };
        }
    }
}

bool VirenFluxPanel::onKnobRingMouseDown(const juce::MouseEvent& e)
{
    // A right press starts no drag. mouseDown's last branch opens the remove-modulation menu for
    // it instead.
    if (e.mods.isRightButtonDown())
        return false;
    return beginModRingDrag(e.eventComponent, e.getEventRelativeTo(this).getPosition());
}

void VirenFluxPanel::onKnobRingDrag(const juce::MouseEvent& e)
{
    // The y is taken in panel coordinates, the same frame as the drag's startY. Without an active
    // drag, the call does nothing.
    dragModRing(e.getEventRelativeTo(this).getPosition().y, e.mods.isShiftDown());
}

void VirenFluxPanel::onKnobRingMouseUp(const juce::MouseEvent&)
{
    endModRingDrag();
}

void VirenFluxPanel::mouseDown(const juce::MouseEvent& e)
{
    const bool onPanel = e.eventComponent == this;
    const bool right = e.mods.isRightButtonDown();

    // The edition badges get the first chance at a press on the panel itself.
    if (onPanel && editionBadges.handleClick(e))
        return;

    if (onPanel && right)
    {
        // The previews take no clicks: a right click on one opens its oscillator's table menu.
        const auto p = e.getEventRelativeTo(this).getPosition();
        for (size_t i = 0; i < oscViews.size(); ++i)
        {
            auto& view = oscViews[i];
            // The preview's bounds are mapped into panel coordinates. isShowing excludes previews
            // whose page or parents are hidden. oscViews and oscStrips share indexes.
            if (view.isVisible() && view.isShowing() && getLocalArea(view.getParentComponent(), view.getBounds()).contains(p))
            {
                oscStrips[i].tableBox.showPopup();
                return;
            }
        }
    }

    if (onPanel && !right)
    {
        // Outer rings reach beyond a knob's bounds: a press on the panel itself may hit one.
        const auto p = e.getEventRelativeTo(this).getPosition();
        // Tries each knob in map order and stops at the first that starts a drag. fromPanel is set
        // because the knob's hooks never saw this press, so the panel's mouseUp must end the drag.
        for (const auto& [knob, id] : knobParamIds)
        {
            if (beginModRingDrag(knob, p))
            {
                modRingDrag.fromPanel = true;
                break;
            }
        }
        // A left press on the panel ends here whether or not it hit a ring.
        return;
    }

    if (!right)
        return; // knobs use their hooks, other children their own handling

    // Only a right press whose event component is a bound knob opens the menu.
    if (auto it = knobParamIds.find(e.eventComponent); it != knobParamIds.end())
        showRemoveModulationMenu(*it->first);
}

void VirenFluxPanel::mouseUp(const juce::MouseEvent& e)
{
    // Drags started by a knob's hook end in onKnobRingMouseUp, so only panel-started drags end
    // here.
    if (modRingDrag.active && modRingDrag.fromPanel && e.eventComponent == this)
        endModRingDrag();
}

void VirenFluxPanel::showRemoveModulationMenu(juce::Component& knob)
{
    const auto& paramId = knobParamIds[&knob];
    juce::PopupMenu menu;
    const auto& rows = processor.extraState.mod;
    for (size_t r = 0; r < rows.size(); ++r)
    {
        // Rows that are off are listed too: they can be removed as well.
        if (rows[r].dst == paramId && rows[r].src.isNotEmpty())
            menu.addItem((int) r + 1, tr(u8"変調を外す: ", "Remove modulation: ") + rows[r].src, true, false);
    }
    if (menu.getNumItems() == 0)
        return;
    // The menu calls back after it closes. If the panel has been deleted by then, the SafePointer
    // reads null and the result is dropped.
    juce::Component::SafePointer<VirenFluxPanel> safe(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&knob), [safe](int result) {
        if (safe != nullptr)
            safe->removeModulation(result);
    });
}

void VirenFluxPanel::removeModulation(int resultId)
{
    // The valid range is 1..size. For example, id 3 clears row 2.
    if (resultId < 1 || resultId > (int) processor.extraState.mod.size())
        return; // a dismissed menu gives 0
    const int r = resultId - 1;
    processor.extraState.mod[(size_t) r] = ModRow{}; // the free state: no source, no destination
    // The amount is zeroed together with the freed row, through the host-notifying path.
    if (auto* amount = parameter(modAmountId(r)))
        writePlainValue(*amount, 0.0f);
    modulationEdited();
}

void VirenFluxPanel::repaintModulatedKnobs()
{
    // Keeps the rings' dots moving with the sound, without repainting the whole panel. A knob
    // whose rings went since the last tick (a restored state or a loaded preset may take them) is
    // repainted once more, so that they go from the screen too.
    auto ringedBefore = std::move(ringedKnobsShown);
    ringedKnobsShown.clearQuick();
    for (const auto& entry : knobParamIds)
    {
        // Named members, not a structured binding: lambdas may capture them in C++17.
        auto* knob = entry.first;
        const auto& paramId = entry.second;
        const auto& rows = processor.extraState.mod;
        const bool modulated = std::any_of(rows.begin(), rows.end(), [&](const ModRow& row) { return isConnection(row, paramId); });
        if (modulated)
            ringedKnobsShown.add(knob);
        else if (!ringedBefore.contains(knob))
            continue;
        // Grown by 20 px because outer rings reach past the knob's bounds. For example, the third
        // ring of a 38 px knob is drawn at radius 46, plus half the stroke.
        auto area = getLocalArea(knob->getParentComponent(), knob->getBounds()).expanded(20);
        area.setSize(juce::jmax(0, area.getWidth()), juce::jmax(0, area.getHeight()));
        repaint(area);
    }
}
