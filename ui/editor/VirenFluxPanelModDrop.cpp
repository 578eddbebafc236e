// VirenFluxPanel: dragging a modulation source (an ENV, LFO or RND selector) onto a knob.

#include "ui/editor/VirenFluxPanel.h"

#include "core/VirenFluxProcessor.h"
#include "synth/ModulationSources.h"

namespace
{
constexpr int dragThreshold = 8; // pixels from the press before a source drag starts
constexpr int tabHoverDelayMs = 350;
constexpr float droppedAmount = 25.0f;
} // namespace

juce::String VirenFluxPanel::modAmountId(int rowIndex)
{
    return "mod" + juce::String(rowIndex + 1).paddedLeft('0', 2) + "_amt";
}

juce::String VirenFluxPanel::sourceNameForDrag(const juce::Component* component) const
{
    // The number is the button's place in its selector list; AMP (envelope 1) is no source.
    for (size_t i = 1; i < envSelectors.size(); ++i)
        if (envSelectors[i].get() == component)
            return "ENV" + juce::String((int) i + 1);
    for (size_t j = 0; j < lfoSelectors.size(); ++j)
        if (lfoSelectors[j].get() == component)
            return j < 8 ? "LFO" + juce::String((int) j + 1) : "RND" + juce::String((int) j - 7);
    return {};
}

void VirenFluxPanel::mouseDrag(const juce::MouseEvent& e)
{
    // A ring drag made from the panel's own surface owns the panel's drag events.
    if (e.eventComponent == this && modRingDrag.active && modRingDrag.fromPanel)
    {
        dragModRing(e.getEventRelativeTo(this).getPosition().y, e.mods.isShiftDown());
        return;
    }

    const auto name = sourceNameForDrag(e.eventComponent);
    if (name.isEmpty())
        return;
    if (e.getDistanceFromDragStart() > dragThreshold && !isDragAndDropActive())
        startDragging(juce::var(name), e.eventComponent, juce::ScaledImage(), false, nullptr, nullptr);
}

bool VirenFluxPanel::isInterestedInDragSource(const SourceDetails& details)
{
    // Any named drag is tracked; the checks happen at the drop.
    return details.description.toString().isNotEmpty();
}

void VirenFluxPanel::itemDragMove(const SourceDetails& details)
{
    int tab = -1;
    for (int t = 0; t < (int) tabButtons.size(); ++t)
    {
        const auto& button = tabButtons[(size_t) t];
        if (button != nullptr && getLocalArea(button->getParentComponent(), button->getBounds()).contains(details.localPosition))
            tab = t;
    }
    if (tab == hoverTab)
        return;
    hoverTab = tab;
    if (tab >= 0)
    {
        juce::Component::SafePointer<VirenFluxPanel> safe(this);
        tabHoverDelay.onFire = [safe, tab] { openTabAfterHover(safe, tab); };
        tabHoverDelay.startTimer(tabHoverDelayMs);
    }
}

void VirenFluxPanel::openTabAfterHover(juce::Component::SafePointer<VirenFluxPanel> panel, int tab)
{
    // Only while the source is still dragged over the same tab.
    if (panel != nullptr && panel->hoverTab == tab && panel->isDragAndDropActive())
        panel->selectTab(tab);
}

void VirenFluxPanel::itemDragExit(const SourceDetails&)
{
    hoverTab = -1;
}

void VirenFluxPanel::itemDropped(const SourceDetails& details)
{
    hoverTab = -1;
    const auto sourceName = details.description.toString();
    const auto point = details.localPosition;

    juce::String paramId;
    for (const auto& [knob, id] : knobParamIds)
    {
        if (knob->isVisible() && getLocalArea(knob->getParentComponent(), knob->getBounds()).contains(point))
        {
            paramId = id;
            break; // the knobs of one page do not overlap
        }
    }
    if (paramId.isEmpty() || !destinationIds.contains(paramId) || vf::synth::modSourceIndex(sourceName) < 0)
        return;

    auto& rows = processor.extraState.mod;
    for (auto& row : rows)
    {
        if (row.src == sourceName && row.dst == paramId)
        {
            if (row.on)
                return; // already connected: nothing at all
            row.on = true; // amount, polarity and curve stay as they were
            modulationEdited();
            return;
        }
    }

    for (size_t r = 0; r < rows.size(); ++r)
    {
        auto& row = rows[r];
        if (row.src.isNotEmpty() || row.dst.isNotEmpty())
            continue;
        row.src = sourceName;
        row.dst = paramId;
        row.bipolar = sourceName.startsWith("LFO") || sourceName.startsWith("RND");
        row.curve = 0.0f;
        row.on = true;
        // Written like the page's mode buttons: as automation, without a change gesture.
        if (auto* amount = parameter(modAmountId((int) r)))
            amount->setValueNotifyingHost(amount->convertTo0to1(amount->getNormalisableRange().snapToLegalValue(droppedAmount)));
        modulationEdited();
        return;
    }
    // No free row: the drop is refused silently.
}

void VirenFluxPanel::modulationEdited()
{
    processor.compileModulation();
    if (modListView != nullptr)
        modListView->setFirstRow(modListView->getFirstRow());
    repaint();
}
