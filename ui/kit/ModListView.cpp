/*
 * Shows eight row editors over a window of ExtraState's mod rows and a scroll bar. setFirstRow
 * loads rows firstRow..firstRow+7 into the editors with updating set, and rebinds each amount
 * slider to its row's parameter. Control callbacks call writeRowBack, which maps editor k to row
 * firstRow + k and then calls onChange. Sources and destinations share one item-id scheme: 1 is
 * "-", a name at index i is i + 2. paint draws each row's strip, number, arrow and amount bar
 * beneath the controls.
 */
#include "ui/kit/ModListView.h"

#include "ui/kit/ButtonLabel.h"
#include "ui/kit/ModDestinationMenu.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <cmath>

namespace vf::ui
{
namespace
{
/** The item id of a name in a box: its index + 2, or 1 ("-") when it is not listed. */
int itemIdOf(const juce::StringArray& names, const juce::String& name)
{
    // An empty name always maps to "-". With names {"LFO 1", "LFO 2"}, "LFO 2" gives 3 and an
    // unknown name gives 1.
    const int index = name.isEmpty() ? -1 : names.indexOf(name);
    return index >= 0 ? index + 2 : 1;
}

juce::String nameOfItem(const juce::StringArray& names, int itemId)
{
    // Ids 1 ("-") and 0 (nothing selected) both yield an empty name, which is what a row stores
    // for "no source" or "no destination".
    return itemId >= 2 ? names[itemId - 2] : juce::String();
}
} // namespace

void ModListView::SwitchLook::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool over, bool down)
{
    // The labelled button paints face and label together; drawButtonText is empty so the label is
    // not drawn a second time.
    paintLabelledButton(g, button, button.getToggleState(), OmbrivaleTheme::violet, over, down, button.getButtonText());
}

ModListView::ModListView(juce::AudioProcessorValueTreeState& t, ExtraState& e, juce::StringArray sources,
                         juce::StringArray destinations) :
    tree(t), extra(e), sourceNames(std::move(sources)), destinationIds(std::move(destinations))
{
    // Editors must exist before setFirstRow fills them.
    for (int k = 0; k < visibleRows; ++k)
        buildEditor(k);

    // The range spans every row and the thumb covers the visible ones, so the range start is the
    // first shown row.
    scrollBar.setRangeLimits(0.0, (double) ExtraState::numModRows);
    scrollBar.setCurrentRange(0.0, (double) visibleRows, juce::dontSendNotification);
    scrollBar.addListener(this);
    addAndMakeVisible(scrollBar);

    setFirstRow(0);
}

void ModListView::buildEditor(int k)
{
    auto& ed = editors[(size_t) k];

    // These ids follow the scheme itemIdOf and nameOfItem use; the destination menu numbers its
    // items the same way.
    ed.sourceBox.addItem("-", 1);
    ed.sourceBox.addItemList(sourceNames, 2);
    ed.destinationBox.addItem("-", 1);
    buildModDestinationMenu(ed.destinationBox, destinationIds, tree);

    // The amount slider only takes the drags; the view paints the amount bar beneath it.
    ed.amountSlider.setSliderStyle(juce::Slider::LinearBar);
    ed.amountSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // Transparent colours leave the slider invisible; only its drag handling is used.
    ed.amountSlider.setColour(juce::Slider::trackColourId, juce::Colour(0x00000000u));
    ed.amountSlider.setColour(juce::Slider::backgroundColourId, juce::Colour(0x00000000u));
    ed.amountSlider.setColour(juce::Slider::textBoxOutlineColourId, juce::Colour(0x00000000u));

    ed.curveSlider.setSliderStyle(juce::Slider::LinearBar);
    ed.curveSlider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    ed.curveSlider.setRange(-1.0, 1.0, 0.0);
    ed.curveSlider.setColour(juce::Slider::trackColourId, juce::Colour(0xff5d6570u));

    ed.bipolarButton.setButtonText("BI");
    ed.bipolarButton.setClickingTogglesState(true);
    ed.onButton.setButtonText("ON");
    ed.bipolarButton.setWantsKeyboardFocus(false); // Return and Space belong to the fields
    ed.onButton.setWantsKeyboardFocus(false);
    ed.bipolarButton.setLookAndFeel(&switchLook);
    ed.onButton.setLookAndFeel(&switchLook);
    ed.onButton.setClickingTogglesState(true);
    ed.onButton.setComponentID("mod-on-" + juce::String(k + 1)); // names the position, not the row

    // ON also repaints because paint colours the amount bar by the ON state.
    ed.onButton.onClick = [this, k]
    {
        writeRowBack(k);
        repaint();
    };
    ed.sourceBox.onChange = [this, k] { writeRowBack(k); };
    ed.destinationBox.onChange = [this, k] { writeRowBack(k); };
    ed.bipolarButton.onClick = [this, k] { writeRowBack(k); };
    ed.curveSlider.onValueChange = [this, k] { writeRowBack(k); };
    // The amount is not written back: the attachment carries it to the parameter, so only the bar
    // and its text need redrawing.
    ed.amountSlider.onValueChange = [this] { repaint(); };

    addAndMakeVisible(ed.onButton);
    addAndMakeVisible(ed.sourceBox);
    addAndMakeVisible(ed.destinationBox);
    addAndMakeVisible(ed.amountSlider);
    addAndMakeVisible(ed.bipolarButton);
    addAndMakeVisible(ed.curveSlider);
}

juce::String ModListView::amountParameterId(int row)
{
    // Row 0 gives "mod01_amt", row 9 gives "mod10_amt".
    return "mod" + juce::String(row + 1).paddedLeft('0', 2) + "_amt";
}

void ModListView::setFirstRow(int first)
{
    // Clamped so the last window still fills all eight editors: asking for row 60 of 64 shows
    // 56..63.
    firstRow = juce::jlimit(0, ExtraState::numModRows - visibleRows, first);

    for (int k = 0; k < visibleRows; ++k)
    {
        auto& ed = editors[(size_t) k];
        const ModRow& row = extra.mod[(size_t) (firstRow + k)];

        // writeRowBack returns early while this is set, so callbacks fired during the reload do
        // not overwrite the row with half-loaded controls.
        updating = true;
        ed.sourceBox.setSelectedId(itemIdOf(sourceNames, row.src), juce::dontSendNotification);
        ed.destinationBox.setSelectedId(itemIdOf(destinationIds, row.dst), juce::dontSendNotification);
        ed.bipolarButton.setToggleState(row.bipolar, juce::dontSendNotification);
        ed.onButton.setToggleState(row.on, juce::dontSendNotification);
        ed.curveSlider.setValue(row.curve, juce::dontSendNotification);

        // The old attachment goes first so the slider is never bound to two parameters; a new
        // attachment sets the slider to its parameter's value.
        ed.amountAttachment.reset();
        const auto id = amountParameterId(firstRow + k);
        if (tree.getParameter(id) != nullptr) // a missing parameter leaves the slider unbound
            ed.amountAttachment =
                std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment>(tree, id, ed.amountSlider);
        updating = false;
    }

    // Without dontSendNotification, scrollBarMoved would call back into setFirstRow.
    scrollBar.setCurrentRangeStart((double) firstRow, juce::dontSendNotification);
    repaint();
}

void ModListView::writeRowBack(int k)
{
    if (updating || k < 0 || k >= visibleRows)
        return;

    auto& ed = editors[(size_t) k];
    // Editor k always shows row firstRow + k, so after a scroll the same editor writes a different
    // row.
    ModRow& row = extra.mod[(size_t) (firstRow + k)];
    row.src = nameOfItem(sourceNames, ed.sourceBox.getSelectedId());
    row.dst = nameOfItem(destinationIds, ed.destinationBox.getSelectedId());
    row.bipolar = ed.bipolarButton.getToggleState();
    row.on = ed.onButton.getToggleState();
    row.curve = (float) ed.curveSlider.getValue();

    if (onChange)
        onChange();
}

void ModListView::scrollBarMoved(juce::ScrollBar*, double newRangeStart)
{
    // The scroll bar reports a double; rounding picks the nearest row.
    setFirstRow(juce::roundToInt(newRangeStart));
}

void ModListView::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Each unit of deltaY moves eight rows: a deltaY of 0.25 shows rows two earlier; setFirstRow
    // clamps the result.
    setFirstRow(firstRow - juce::roundToInt(wheel.deltaY * 8.0f)); // up shows earlier rows
}

void ModListView::resized()
{
    for (int k = 0; k < visibleRows; ++k)
    {
        auto& ed = editors[(size_t) k];
        // A 28 px pitch with 26 px strips leaves a 2 px gap between rows.
        const int y = rowPitch * k;
        ed.onButton.setBounds(32, y + 1, 36, 24);
        ed.sourceBox.setBounds(72, y + 1, 90, 24);
        ed.destinationBox.setBounds(186, y + 1, 270, 24);
        ed.amountSlider.setBounds(470, y + 6, 180, 14);
        ed.bipolarButton.setBounds(700, y + 1, 40, 24);
        ed.curveSlider.setBounds(748, y + 8, 64, 10);
    }
    scrollBar.setBounds(getWidth() - 20, 0, 20, getHeight());
}

juce::String ModListView::amountText(double value)
{
    // 2.5 prints "+3", -2.5 prints "-3", and 0 prints "0" with no sign.
    const int n = (int) std::lround(value); // halves away from zero, as the knobs print
    return n > 0 ? "+" + juce::String(n) : juce::String(n);
}

void ModListView::paint(juce::Graphics& g)
{
    g.setFont(OmbrivaleTheme::mono(12.0f));
    // The strips stop 24 px short of the right edge, clear of the 20 px scroll bar.
    const float stripWidth = (float) (getWidth() - 24);

    for (int k = 0; k < visibleRows; ++k)
    {
        auto& ed = editors[(size_t) k];
        const int y = rowPitch * k;
        const float fy = (float) y;
        const double v = ed.amountSlider.getValue();

        const juce::Rectangle<float> strip(0.0f, fy, stripWidth, 26.0f);
        g.setColour(OmbrivaleTheme::bgDeep);
        g.fillRoundedRectangle(strip, 3.0f);
        g.setColour(juce::Colour(0xff1d242cu));
        g.drawRoundedRectangle(strip, 3.0f, 1.0f);

        g.setColour(OmbrivaleTheme::textDim);
        g.drawText(juce::String(firstRow + k + 1).paddedLeft('0', 2), 10, y, 28, 26, juce::Justification::centredLeft,
                   false);
        g.setColour(juce::Colour(0xffacb4bfu));
        g.drawText("->", 164, y, 20, 26, juce::Justification::centred, false);

        g.setColour(juce::Colour(0xff26303bu));
        g.fillRoundedRectangle(470.0f, fy + 10.0f, 180.0f, 6.0f, 3.0f);

        // The bar grows from x 560, the middle of the 470..650 track, at 90 px per 100 units: an
        // amount of -50 gives 45 px drawn from 515 to 560.
        const float length = (float) (std::abs(v) * 90.0 / 100.0);
        g.setColour(ed.onButton.getToggleState() ? OmbrivaleTheme::violet : juce::Colour(0xff5d6570u));
        g.fillRoundedRectangle(v >= 0.0 ? 560.0f : 560.0f - length, fy + 10.0f, length, 6.0f, 3.0f);

        g.setColour(juce::Colour(0xffacb4bfu));
        // A fixed tick marks the zero point.
        g.fillRect(juce::Rectangle<float>(560.0f, fy + 6.0f, 1.0f, 14.0f));

        g.setColour(juce::Colour(0xffe8e8e8u));
        g.drawText(amountText(v), 654, y, 44, 26, juce::Justification::centredLeft, false);
    }
}
} // namespace vf::ui
