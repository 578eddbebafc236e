/*
 * A preset browser over a VfPresets bank: a search box, a save-category combo, import, export and
 * close buttons, a category column, and a three-column grid of preset names. rebuildList filters
 * the bank by the category filter and the search text into visibleIndices, which the grid
 * geometry, hit-testing and scrolling all read. A 100 ms timer runs down failure notices and
 * resyncs when the bank's current index or preset count changes elsewhere. Closing is left to
 * onClose, and the choosers report back through importChosen and exportChosen once the browser is
 * known to still exist.
 */
#include "ui/presets/PresetBrowser.h"

#include "core/InterfaceLanguage.h"
#include "presets/PresetFileChooser.h"
#include "presets/VfPresets.h"
#include "ui/kit/DrawableText.h"
#include "ui/kit/OmbrivaleTheme.h"

// The browser's list, geometry, input and choosers. Painting is in PresetBrowserPainting.cpp.

namespace vf::ui
{
namespace
{
// Layout constants: the grid starts at x 228, to the right of the 220 px category column, and its
// rows are 28 px tall.
constexpr int headerHeight = 48;
constexpr int bottomBarHeight = 52;
constexpr int columnWidth = 220;
constexpr int gridX = 228;
constexpr int gridY = 52;
constexpr int rowHeight = 28;
constexpr int cellGap = 6;
} // namespace

PresetBrowser::PresetBrowser(VfPresets* bank) : source(bank)
{
    setComponentID("preset-browser");
    setWantsKeyboardFocus(true);

    searchBox.setComponentID("browser-search");
    searchBox.setTextToShowWhenEmpty(tr("名前で探す", "Search by name"), juce::Colour(0xffa3adb9));
    searchBox.setFont(OmbrivaleTheme::sans(14.0f));
    searchBox.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff0a0f14));
    searchBox.setColour(juce::TextEditor::textColourId, juce::Colour(0xffe6ebf0));
    searchBox.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff26313d));
    searchBox.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xffa78bfa));
    searchBox.setJustification(juce::Justification::centredLeft);
    searchBox.setIndents(10, 0);
    // Typing returns to the top of the list and refilters.
    searchBox.onTextChange = [this] {
        scrollRow = 0;
        rebuildList();
    };
    // Escape travels on to the browser's keyPressed, which closes only when no modifier is held.
    searchBox.setEscapeAndReturnKeysConsumed(false);
    addAndMakeVisible(searchBox);

    saveToBox.setComponentID("browser-category");
    saveToBox.setEditableText(true);
    // The text is trimmed and uppercased, so " drums " saves to "DRUMS"; an empty text falls back
    // to the user category.
    saveToBox.onChange = [this] {
        const auto text = saveToBox.getText().trim().toUpperCase();
        source->saveCategory = text.isEmpty() ? VfPresets::userCategory : text;
    };
    addAndMakeVisible(saveToBox);

    for (auto* button : {&importButton, &exportButton, &closeButton})
    {
        // Each button's component id is its name.
        button->setComponentID(button->getName());
        button->setClickingTogglesState(false);
        addAndMakeVisible(*button);
    }
    importButton.onClick = [this] { importWithChooser(); };
    exportButton.onClick = [this] { exportWithChooser(); };
    closeButton.onClick = [this] { close(); };

    syncWithSource();
    startTimer(100);
}

PresetBrowser::~PresetBrowser()
{
    stopTimer();
}

juce::StringArray PresetBrowser::getFilterCategories() const
{
    // The order here is the order of the rows in the category column: ALL, the standard
    // categories, the bank's user categories, then the user category.
    juce::StringArray categories{"ALL"};
    categories.addArray(VfPresets::standardCategories);
    categories.addArray(source->getUserCategories());
    categories.add(VfPresets::userCategory);
    return categories;
}

void PresetBrowser::syncWithSource()
{
    // A filter whose category has gone falls back to ALL.
    if (!getFilterCategories().contains(filter))
        filter = "ALL";
    notice.clear(); // the list moved on
    noticeTicks = 0;
    refreshSaveCategories();
    rebuildList();
}

void PresetBrowser::rebuildList()
{
    visibleIndices.clear();
    const auto search = searchBox.getText().trim();
    const int count = source->getNumPresets();
    for (int i = 0; i < count; ++i)
    {
        const auto category = source->getCategory(i);
        // ALL shows every preset that has a category, plus index 0 even without one; any other
        // filter needs an exact match. Search is a case-insensitive substring match on the name.
        const bool inFilter = filter == "ALL" ? (category.isNotEmpty() || i == 0) : category == filter;
        if (!inFilter)
            continue;
        if (search.isNotEmpty() && !source->getPresetName(i).containsIgnoreCase(search))
            continue;
        visibleIndices.push_back(i);
    }

    // Clamps the scroll for the new list length; the recorded index and count are what the timer
    // compares against.
    scrollRow = scrollRow < 0 ? 0 : juce::jmin(scrollRow, maxScroll());
    lastCurrentIndex = source->getCurrentIndex();
    lastCount = count;
    repaint();
}

void PresetBrowser::refreshSaveCategories()
{
    const auto current = source->getSaveCategory();
    // Refilled without notifications so that onChange does not rewrite the save category; the
    // current text is put back afterwards.
    saveToBox.clear(juce::dontSendNotification);
    juce::StringArray items(VfPresets::standardCategories);
    items.addArray(source->getUserCategories());
    items.add(VfPresets::userCategory);
    for (int i = 0; i < items.size(); ++i)
        saveToBox.addItem(items[i], i + 1);
    saveToBox.setText(current, juce::dontSendNotification);
}

juce::Rectangle<int> PresetBrowser::getCategoryRowBounds(const juce::String& category) const
{
    const int i = getFilterCategories().indexOf(category);
    // Row i sits at y 52 + 28i and is dropped once 80 + 28i passes the bottom limit. At a height
    // of 400 the limit is 348, so rows 0 to 9 show. The empty rectangle contains no point, so
    // hidden rows take no clicks.
    if (i < 0 || 80 + rowHeight * i > juce::jmax(headerHeight, getHeight() - bottomBarHeight))
        return {};
    return {8, gridY + rowHeight * i, 204, rowHeight};
}

int PresetBrowser::gridWidth() const
{
    // Width minus the category column and a 16 px margin, never negative; gridHeight likewise
    // removes the header, the bottom bar and 8 px.
    return juce::jmax(0, juce::jmax(0, getWidth() - columnWidth) - 16);
}

int PresetBrowser::gridHeight() const
{
    return juce::jmax(0, juce::jmax(0, juce::jmax(0, getHeight() - headerHeight) - bottomBarHeight) - 8);
}

int PresetBrowser::gridRows() const
{
    // Three columns, so the row count is the preset count divided by three, rounded up, and at
    // least 1: 7 presets give 3 rows.
    return juce::jmax(1, ((int) visibleIndices.size() + 2) / 3);
}

int PresetBrowser::maxScrollFor(int count) const
{
    const int rows = juce::jmax(1, (count + 2) / 3);
    // For example, 30 presets give 10 rows; a grid 200 px tall shows 7, so the scroll can go down
    // by 3 rows.
    return juce::jmax(0, rows - juce::jmax(1, gridHeight() / rowHeight));
}

int PresetBrowser::maxScroll() const
{
    return maxScrollFor((int) visibleIndices.size());
}

juce::Rectangle<int> PresetBrowser::getCellBounds(int position) const
{
    const int rows = gridRows();
    const int cw = gridWidth() / 3;
    // Cells fill column by column: position p is in column p / rows and row p % rows, so with 3
    // rows position 4 is column 1, row 1. Rows scrolled off or only partly inside the grid, and
    // columns too narrow for the gap, give an empty rectangle.
    const int r = position % rows - scrollRow;
    if (position < 0 || position >= (int) visibleIndices.size() || r < 0 || rowHeight * r + rowHeight > gridHeight()
        || cw - cellGap <= 0)
        return {};
    return {gridX + (position / rows) * cw, gridY + rowHeight * r, cw - cellGap, rowHeight};
}

int PresetBrowser::getPresetIndexAt(juce::Point<int> point) const
{
    const int gw = gridWidth(), lh = gridHeight();
    const int x = point.x, y = point.y;
    if (x < gridX || y < gridY || x >= gridX + gw || y >= gridY + lh)
        return -1;
    // The column width is at least 1, which keeps the division safe. A click in the 6 px gap to
    // the right of a cell finds no preset.
    const int c = juce::jmax(1, gw / 3);
    const int k = (x - gridX) / c;
    if (k >= 3 || x - gridX - k * c >= c - cellGap)
        return -1;
    // A row only partly inside the grid is not drawn, so it does not take clicks either.
    const int shownRow = (y - gridY) / rowHeight;
    if (rowHeight * shownRow + rowHeight > lh)
        return -1;
    const int rows = gridRows();
    const int r = shownRow + scrollRow;
    if (r >= rows)
        return -1;
    // The same column-major mapping as getCellBounds.
    const int p = k * rows + r;
    if (p >= (int) visibleIndices.size())
        return -1;
    return visibleIndices[(size_t) p];
}

void PresetBrowser::resized()
{
    // Header layout: the search box takes up to 300 px on the left; from the right come close,
    // export and import (84 px each, with 8 px gaps), then the 180 px category combo.
    auto row = juce::Rectangle<int>(0, 0, getWidth(), juce::jmin(headerHeight, getHeight())).reduced(12, 8);
    row.setHeight(juce::jmax(0, juce::jmin(headerHeight, getHeight()) - 16));
    searchBox.setBounds(row.removeFromLeft(juce::jmin(300, row.getWidth())));
    row.removeFromLeft(16);
    closeButton.setBounds(row.removeFromRight(84));
    row.removeFromRight(8);
    exportButton.setBounds(row.removeFromRight(84));
    row.removeFromRight(8);
    importButton.setBounds(row.removeFromRight(84));
    row.removeFromRight(16);
    saveToBox.setBounds(row.removeFromRight(180));
    // The grid height may have changed, so the scroll is clamped again.
    rebuildList();
}

void PresetBrowser::mouseMove(const juce::MouseEvent& e)
{
    // Repaints only when the preset under the mouse changes.
    const int h = getPresetIndexAt(e.getPosition());
    if (h != hoverIndex)
    {
        hoverIndex = h;
        repaint();
    }
}

void PresetBrowser::mouseExit(const juce::MouseEvent&)
{
    if (hoverIndex != -1)
    {
        hoverIndex = -1;
        repaint();
    }
}

void PresetBrowser::mouseDown(const juce::MouseEvent& e)
{
    // Category rows are tested before the grid.
    for (const auto& category : getFilterCategories())
    {
        if (getCategoryRowBounds(category).contains(e.getPosition()))
        {
            filter = category;
            scrollRow = 0;
            rebuildList();
            return;
        }
    }
    const int i = getPresetIndexAt(e.getPosition());
    if (i < 0)
        return;
    source->loadPreset(i);
    // Refreshed so that the combo shows the bank's save category after the load.
    refreshSaveCategories();
    repaint();
}

void PresetBrowser::mouseDoubleClick(const juce::MouseEvent& e)
{
    // The first click's mouseDown has already loaded the preset; the double click then closes.
    if (getPresetIndexAt(e.getPosition()) >= 0)
        close();
}

void PresetBrowser::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // Each wheel unit scrolls 8 rows, and wheeling up moves toward the top: a deltaY of 0.25 moves
    // 2 rows. The result is clamped to 0..maxScroll.
    const int d = juce::roundToInt(wheel.deltaY * 8.0f);
    const int next = scrollRow - d < 0 ? 0 : juce::jmin(maxScroll(), scrollRow - d);
    if (next != scrollRow)
    {
        scrollRow = next;
        repaint();
    }
}

bool PresetBrowser::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only a bare Escape closes; every other key is left unhandled, for the parent.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown()
        && !mods.isAltDown())
    {
        close();
        return true;
    }
    return false;
}

void PresetBrowser::timerCallback()
{
    // The notice clears on the tick that brings the count to zero.
    if (noticeTicks > 0 && --noticeTicks == 0)
    {
        notice.clear();
        repaint();
    }
    // The list is resynced from the bank, which also clears any notice.
    if (source->getCurrentIndex() != lastCurrentIndex || source->getNumPresets() != lastCount)
        syncWithSource();
}

void PresetBrowser::showFailure(PresetFailure failure, const juce::String& name)
{
    auto shown = drawableText(name, maxDrawnNameChars);
    // An empty or undrawable name is shown as "(no preset)".
    notice = presetFailureText(failure, shown.isEmpty() ? juce::String("(no preset)") : shown);
    noticeTicks = noticeTimerTicks;
    repaint();
}

void PresetBrowser::close()
{
    if (onClose)
        onClose();
}

juce::File PresetBrowser::proposedExportFile() const
{
    // Proposes a file with the ".vflux" extension, named after the current preset.
    return ombrivale::proposedPresetExportFile(source->getCurrentPresetName(), ".vflux");
}

void PresetBrowser::importWithChooser()
{
    juce::Component::SafePointer<PresetBrowser> self(this);
    // The dialog draws its title in the system's default font, which has no Japanese glyphs: the
    // title is the English one in both languages.
    ombrivale::launchPresetChooser(chooser, "Import a preset", juce::File(),
                                   source->getFileWildcard(), false, [self](const juce::File& file) {
                                       if (self != nullptr)
                                           self->importChosen(file);
                                   });
}

void PresetBrowser::exportWithChooser()
{
    juce::Component::SafePointer<PresetBrowser> self(this);
    ombrivale::launchPresetChooser(chooser, "Export the preset", proposedExportFile(),
                                   source->getFileWildcard(), true, [self](const juce::File& file) {
                                       if (self != nullptr)
                                           self->exportChosen(file);
                                   });
}

void PresetBrowser::importChosen(const juce::File& file)
{
    // An empty File means the chooser was cancelled.
    if (file == juce::File())
        return;
    // A refused import (no single preset in the file, a read-only or full preset folder) changed
    // nothing: say so.
    const bool imported = source->importFromFile(file);
    // The sync runs even after a refusal, and the failure is shown after it, because
    // syncWithSource clears the notice.
    syncWithSource();
    if (!imported)
        showFailure(PresetFailure::importFile, file.getFileName());
}

void PresetBrowser::exportChosen(const juce::File& file)
{
    if (file == juce::File())
        return;
    // A refused export names the current preset in the notice.
    if (!source->exportCurrentToFile(file))
        showFailure(PresetFailure::exportFile, source->getCurrentPresetName());
}
} // namespace vf::ui
