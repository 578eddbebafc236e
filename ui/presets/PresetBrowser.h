#pragma once

#include "core/HelpTexts.h"
#include "ui/kit/OmbrivaleSelectButton.h"
#include "ui/kit/TextFieldFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VfPresets;

namespace vf::ui
{
/** The overlay in which presets are found and loaded: a search box, the "Save to" category box,
    IMPORT, EXPORT and CLOSE; a category column beside a three-column grid of names filled
    column by column; the description of the hovered (else the current) preset at the bottom.
    Works on the bank itself, which must outlive it. Message thread only. */
class PresetBrowser : public juce::Component, public juce::Timer
{
public:
    explicit PresetBrowser(VfPresets* bank);
    ~PresetBrowser() override;

    /** Keeps the filter while it still exists (else ALL), refills the Save-to box, rebuilds the list. */
    void syncWithSource();
    /** The grid's bank indices from the filter and the search; clamps the scroll. */
    void rebuildList();
    void refreshSaveCategories();
    /** ALL, the standard categories, the bank's user categories, USER; built afresh each call. */
    juce::StringArray getFilterCategories() const;
    /** The row of a filter category in the category column; empty when absent or not room. */
    juce::Rectangle<int> getCategoryRowBounds(const juce::String& category) const;
    /** The bank index of the grid cell at a point; -1 between cells, past the last one and
        outside the grid. */
    int getPresetIndexAt(juce::Point<int> point) const;
    /** The count shown beside a category: every preset for ALL (also those the grid leaves
        out), else the presets of that category. */
    int countFor(const juce::String& category) const;
    /** The tag a cell shows right of its name. */
    juce::String getCellTag(int bankIndex) const;
    /** The file the EXPORT chooser proposes, in the documents folder. */
    juce::File proposedExportFile() const;
    /** What the choosers hand back; the empty file does nothing. */
    void importChosen(const juce::File& file);
    void exportChosen(const juce::File& file);
    /** Shows in the bottom bar, for a few seconds in place of the description, that a command
        failed. */
    void showFailure(PresetFailure failure, const juce::String& name);

    // Grid geometry of the current size.
    int gridWidth() const;
    int gridHeight() const;
    int gridRows() const;
    int maxScroll() const;
    /** The rectangle of the cell at a list position; empty when the cell is not shown. */
    juce::Rectangle<int> getCellBounds(int position) const;

    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void timerCallback() override;

    /** Called by CLOSE, Escape and a double click on a preset. */
    std::function<void()> onClose;

    VfPresets* const source;
    juce::String filter{"ALL"};
    std::vector<int> visibleIndices; // the grid's bank indices; the panel's navigation order
    int scrollRow = 0;
    int hoverIndex = -1;
    int lastCurrentIndex = -2, lastCount = -1;
    juce::TextEditor searchBox;
    juce::ComboBox saveToBox;
    OmbrivaleSelectButton importButton{"browser-import", "IMPORT", {}};
    OmbrivaleSelectButton exportButton{"browser-export", "EXPORT", {}};
    OmbrivaleSelectButton closeButton{"browser-close", "CLOSE", {}};
    std::unique_ptr<juce::FileChooser> chooser;
    juce::String notice; // the failure the bottom bar shows; empty: none
    int noticeTicks = 0; // timer ticks the notice stays

    static constexpr int noticeTimerTicks = 60; // six seconds at 10 Hz

private:
    // Keep the focus on a field the user clicked, whatever the host does with the window's focus.
    TextFieldFocus searchFocus{searchBox};
    TextFieldFocus saveToFocus{saveToBox};

    void close();
    void importWithChooser();
    void exportWithChooser();
    int maxScrollFor(int count) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBrowser)
};
} // namespace vf::ui
