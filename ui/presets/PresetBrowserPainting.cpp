/*
 * Draws the browser overlay from the bank and from the browser's own state: the filter, the grid's
 * visibleIndices, hoverIndex and the failure notice. Layout is taken from getCategoryRowBounds,
 * getCellBounds and the grid geometry, so paint shows whatever rebuildList and resized last
 * produced. getCellTag and countFor derive each row's text from the bank again on every paint.
 */
#include "ui/presets/PresetBrowser.h"

#include "core/InterfaceLanguage.h"
#include "presets/VfPresets.h"
#include "ui/kit/DrawableText.h"
#include "ui/kit/OmbrivaleTheme.h"

// The browser's overlay: lines, the Save-to caption, the category column with its counts, the
// grid with its tags, the no-match text and the description line.

namespace vf::ui
{
namespace
{
// ARGB colours used only by the painting in this file.
const juce::Colour background{0xff10161d};
const juce::Colour lineColour{0xff26313d};
const juce::Colour dimText{0xffa3adb9};
const juce::Colour plainText{0xffe6ebf0};
const juce::Colour selectedText{0xffa78bfa};
const juce::Colour selectedFill{0xff222c3a};
const juce::Colour hoverFill{0xff19212b};
const juce::Colour failureText{0xffe04848};
} // namespace

juce::String PresetBrowser::getCellTag(int bankIndex) const
{
    const auto category = source->getCategory(bankIndex);
    // Under ALL the grid mixes categories, so the tag names the category; under any other filter
    // the category is implied and the base stays empty.
    const auto base = filter == "ALL" ? category : juce::String();
    // A non-factory preset filed under a standard category also gets the user marker: under ALL it
    // reads as the category, two spaces, then userCategory; under that category's own filter it is
    // userCategory alone.
    if (!source->isFactoryPreset(bankIndex) && VfPresets::standardCategories.contains(category))
        return base.isEmpty() ? VfPresets::userCategory : base + "  " + VfPresets::userCategory;
    return base;
}

int PresetBrowser::countFor(const juce::String& category) const
{
    const int count = source->getNumPresets();
    if (category == "ALL")
        return count;
    // A linear scan of the whole bank for each category row, run on every paint.
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += source->getCategory(i) == category ? 1 : 0;
    return n;
}

void PresetBrowser::paint(juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll(background);

    g.setColour(lineColour);
    // A rule under the top bar, then the divider at x 220 between the category column and the
    // grid, drawn only while there is height between y 48 and the bottom bar's top at h - 52.
    if (w > 0)
        g.fillRect(0, 47, w, 1);
    if (h - 52 > 48)
        g.drawVerticalLine(220, 48.0f, (float) (h - 52));
    g.drawHorizontalLine(h - 52, 0.0f, (float) w);

    const auto box = saveToBox.getBounds();
    g.setColour(dimText);
    g.setFont(OmbrivaleTheme::sans(13.0f));
    // The caption takes the 80 px ending 8 px left of the box, right-aligned so it sits against
    // the box.
    g.drawText(tr("保存先", "Save to"), box.getX() - 88, box.getY(), 80, box.getHeight(),
               juce::Justification::centredRight, true);

    for (const auto& category : getFilterCategories())
    {
        const auto r = getCategoryRowBounds(category);
        // Rows for which getCategoryRowBounds found no room come back empty and are skipped.
        if (r.getWidth() < 1 || r.getHeight() < 1)
            continue;
        const bool selected = category == filter;
        if (selected)
        {
            g.setColour(selectedFill);
            g.fillRoundedRectangle(r.toFloat(), 4.0f);
        }
        const juce::Rectangle<int> textArea{r.getX() + 10, r.getY(), juce::jmax(r.getWidth() - 20, 0), r.getHeight()};
        g.setColour(selected ? selectedText : plainText);
        g.setFont(OmbrivaleTheme::sansBold(14.0f));
        g.drawText(drawableText(category, maxDrawnNameChars), textArea, juce::Justification::centredLeft, true);

        g.setColour(dimText);
        g.setFont(OmbrivaleTheme::mono(13.0f));
        g.drawText(juce::String(countFor(category)), textArea, juce::Justification::centredRight, true);
    }

    const int cur = source->getCurrentIndex();
    const int cw = gridWidth() / 3;
    // The tag needs more room under ALL because it then holds the category as well as any user
    // marker.
    const int tagRoom = filter == "ALL" ? 96 : 44;
    // Worked case: a grid 600 wide gives cells of 200, a nameRoom of 174, and under ALL a name
    // width of 78 beside a 96 px tag, else 130 beside 44.
    const int nameRoom = juce::jmax(cw - 26, 0);
    for (int p = 0; p < (int) visibleIndices.size(); ++p)
    {
        const auto cell = getCellBounds(p);
        if (cell.isEmpty())
            continue;
        const int k = visibleIndices[(size_t) p];
        auto nameColour = plainText;
        // The current preset's highlight wins over the hover fill when both fall on one cell.
        if (k == cur)
        {
            g.setColour(selectedFill);
            g.fillRoundedRectangle(cell.toFloat(), 4.0f);
            nameColour = selectedText;
        }
        else if (k == hoverIndex)
        {
            g.setColour(hoverFill);
            g.fillRoundedRectangle(cell.toFloat(), 4.0f);
        }
        // Texts from files stay inside their cell, and a tag inside its room: a long one is cut
        // rather than drawn over the name.
        const juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(cell);
        const int nameWidth = juce::jmax(nameRoom - tagRoom, 0);
        g.setColour(nameColour);
        g.setFont(OmbrivaleTheme::sans(14.0f));
        g.drawText(drawableText(source->getPresetName(k), maxDrawnNameChars), cell.getX() + 10, cell.getY(),
                   nameWidth, 28, juce::Justification::centredLeft, true);
        g.setColour(dimText);
        g.setFont(OmbrivaleTheme::mono(12.0f));
        g.drawText(drawableText(getCellTag(k), maxDrawnNameChars), cell.getX() + 10 + nameWidth, cell.getY(),
                   nameRoom - nameWidth, 28, juce::Justification::centredRight, true);
    }

    if (visibleIndices.empty())
    {
        g.setColour(dimText);
        g.setFont(OmbrivaleTheme::sans(14.0f));
        g.drawText(tr("該当するプリセットがありません", "No preset matches"), 228, 52, gridWidth(), gridHeight(),
                   juce::Justification::centred, true);
    }

    // The description of the hovered (else the current) preset; a failed command in its place
    // until its time is up.
    const int d = hoverIndex >= 0 ? hoverIndex : cur;
    // The bottom bar is 52 px high, or the whole height when the component is shorter, and its
    // text is inset 16 px at the sides and 6 px above and below, in at most two lines.
    const int bb = juce::jmin(52, h);
    g.setColour(notice.isNotEmpty() ? failureText : dimText);
    g.setFont(OmbrivaleTheme::sans(13.0f));
    const auto text =
        notice.isNotEmpty() ? notice : drawableText(source->getPresetDescription(d), maxDrawnDescriptionChars);
    g.drawFittedText(text, 16, h - bb + 6, juce::jmax(w - 32, 0), juce::jmax(bb - 12, 0),
                     juce::Justification::centredLeft, 2);
}
} // namespace vf::ui
