// VirenFluxPanel: the OSC section's three strips and their table callbacks.

#include "ui/editor/VirenFluxPanel.h"

#include "core/VirenFluxProcessor.h"
#include "synth/WavetableBank.h"

// Builds the OSC section's three strips (A, B, C), each with an on lamp attached to its parameter,
// a wavetable combo box filled from the wavetable bank, previous/next buttons and three parameter
// knobs, all tinted with oscUnitColour. The box shows a flat list when the bank has at most
// flatListLimit tables. Above that, names go into one sub-menu per first word, and item ids follow
// the grouped order that wavetableMenuOrder returns. Picking a table, directly or by stepping,
// stores its name in the processor's extraState.oscTable and rebuilds the processor's wavetables.
// Units 0 to 2 have their own colours; any other index gets the default colour.
juce::Colour oscUnitColour(int unit)
{
    switch (unit)
    {
        case 0: return juce::Colour(0xfffacc15);
        case 1: return juce::Colour(0xfff472b6);
        case 2: return juce::Colour(0xff60a5fa);
        default: return juce::Colour(0xffc5f636);
    }
}

namespace
{
// Above this many bank tables, the box stops being a flat list and switches to one sub-menu per
// group.
constexpr int flatListLimit = 32;

// The group is the text before the first space, or the whole name if it has no space; "Basic Saw"
// gives "Basic".
juce::String groupWord(const juce::String& name)
{
    const int space = name.indexOfChar(' ');
    return space < 0 ? name : name.substring(0, space);
}

// Each group appears once, in order of first appearance; {"Pad A", "Lead X", "Pad B"} gives
// {"Pad", "Lead"}.
juce::StringArray groupsInOrder(const juce::StringArray& names)
{
    juce::StringArray groups;
    for (const auto& name : names)
        groups.addIfNotAlreadyThere(groupWord(name));
    return groups;
}

juce::StringArray bankTableNames()
{
    juce::StringArray names;
    for (const auto& table : vf::synth::WavetableBank::tables())
        names.add(table.name);
    return names;
}
} // namespace

// At or below the limit the bank order is returned unchanged. Above it, names are regrouped while
// keeping bank order inside each group, so the example above becomes Pad A, Pad B, Lead X. This is
// the order in which fillTableBox numbers its items.
juce::StringArray VirenFluxPanel::wavetableMenuOrder(const juce::StringArray& bankNames)
{
    if (bankNames.size() <= flatListLimit)
        return bankNames;
    juce::StringArray ordered;
    for (const auto& group : groupsInOrder(bankNames))
        for (const auto& name : bankNames)
            if (groupWord(name) == group)
                ordered.add(name);
    return ordered;
}

void VirenFluxPanel::fillTableBox(juce::ComboBox& box, const juce::StringArray& bankNames)
{
    // Clearing without notification keeps onChange, and so selectOscTable, from firing while the
    // box is refilled.
    box.clear(juce::dontSendNotification);
    if (bankNames.size() <= flatListLimit)
    {
        for (int k = 0; k < bankNames.size(); ++k)
            box.addItem(bankNames[k], k + 1);
        return;
    }

    // Item id k is the k-th name of the grouped list, whichever sub-menu holds it.
    const auto ordered = wavetableMenuOrder(bankNames);
    auto* menu = box.getRootMenu();
    int itemId = 1;
    for (const auto& group : groupsInOrder(bankNames))
    {
        juce::PopupMenu sub;
        for (const auto& name : ordered)
            if (groupWord(name) == group)
                sub.addItem(itemId++, name);
        if (sub.getNumItems() > 0)
            menu->addSubMenu(group, sub);
    }
}

void VirenFluxPanel::setUpOscStrips()
{
    // The bank's names are read once and reused for all three boxes.
    const auto names = bankTableNames();
    static const char* const letters[] = {"a", "b", "c"};

    for (int i = 0; i < 3; ++i)
    {
        auto& strip = oscStrips[(size_t) i];
        const juce::String x = letters[i];
        const juce::String paramPrefix = "osc" + x + "_";
        const juce::String idPrefix = "osc-" + x + "-";

        strip.lamp.setComponentID(idPrefix + "on");
        // The attachment owned by headerButtonAttachments keeps the lamp and the "osca_on",
        // "oscb_on" or "oscc_on" parameter in step for as long as it lives.
        headerButtonAttachments.push_back(std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment>(
            processor.parameters, paramPrefix + "on", strip.lamp));
        addAndMakeVisible(strip.lamp);

        strip.tableBox.setComponentID(idPrefix + "table");
        fillTableBox(strip.tableBox, names);
        // Capturing i lets each box report its own oscillator to the shared handler.
        strip.tableBox.onChange = [this, i] { selectOscTable(i); };
        addAndMakeVisible(strip.tableBox);

        strip.prevButton.setComponentID(idPrefix + "table-prev");
        strip.nextButton.setComponentID(idPrefix + "table-next");
        strip.prevButton.onClick = [this, i] { stepOscTable(i, false); };
        strip.nextButton.onClick = [this, i] { stepOscTable(i, true); };
        addAndMakeVisible(strip.prevButton);
        addAndMakeVisible(strip.nextButton);

        addParameterKnob(strip.posKnob, idPrefix + "pos", paramPrefix + "pos");
        addParameterKnob(strip.levelKnob, idPrefix + "level", paramPrefix + "level");
        addParameterKnob(strip.unisonKnob, idPrefix + "unison", paramPrefix + "unison");

        // Index i gives the same colour the OSC page uses for this oscillator's selector; the
        // repaints make the new colours show at once.
        const auto colour = oscUnitColour(i);
        strip.lamp.lampColour = colour;
        strip.levelKnob.customColour = colour;
        strip.unisonKnob.customColour = colour;
        strip.lamp.repaint();
        strip.levelKnob.repaint();
        strip.unisonKnob.repaint();
    }
}

void VirenFluxPanel::selectOscTable(int oscillator)
{
    // getText is the shown table name, and it is empty when nothing is selected.
    const auto name = oscStrips[(size_t) oscillator].tableBox.getText();
    auto& stored = processor.extraState.oscTable[(size_t) oscillator];
    // Choosing the table already in use rebuilds nothing.
    if (name.isEmpty() || name == stored)
        return;
    stored = name;
    // getSampleRate returns 0 before the processor has been prepared, so 48000 is used in that
    // case.
    const double rate = processor.getSampleRate();
    processor.updateWavetables(rate > 0.0 ? rate : 48000.0);
}

void VirenFluxPanel::stepOscTable(int oscillator, bool next)
{
    auto& box = oscStrips[(size_t) oscillator].tableBox;
    // Stepping wraps around: with 5 items, next from index 4 goes to 0 and previous from 0 goes to
    // 4. With no selection it goes to the first item.
    const int n = box.getNumItems();
    if (n == 0)
        return;
    const int c = box.getSelectedItemIndex();
    const int index = c < 0 ? 0 : (next ? (c + 1) % n : (c + n - 1) % n);
    // Going through the item id works for both the flat and the grouped box. The synchronous
    // notification runs onChange, and so selectOscTable, before this returns.
    box.setSelectedId(box.getItemId(index), juce::sendNotificationSync);
}
