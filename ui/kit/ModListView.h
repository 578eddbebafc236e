#pragma once

#include "records/ExtraState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace vf::ui
{
/** The 64-row modulation list, eight rows at a time beside a scroll bar. Source, destination, BI,
    curve and ON of a row are written straight into its ModRow (then onChange); the amount is the
    row's "modNN_amt" parameter, edited through a slider attachment rebound on every scroll. */
class ModListView : public juce::Component, public juce::ScrollBar::Listener
{
public:
    static constexpr int visibleRows = 8;
    static constexpr int rowPitch = 28;

    struct RowEditor
    {
        juce::ComboBox sourceBox;
        juce::ComboBox destinationBox;
        juce::Slider amountSlider;
        juce::Slider curveSlider;
        juce::TextButton bipolarButton;
        juce::TextButton onButton;
        std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> amountAttachment;
    };

    ModListView(juce::AudioProcessorValueTreeState& tree, ExtraState& extra, juce::StringArray sourceNames,
                juce::StringArray destinationIds);

    std::function<void()> onChange; // after every row write-back

    /** Shows the rows from first on (clamped to 0..56) and rebinds the amount sliders. Writes
        nothing back. */
    void setFirstRow(int first);
    /** Stores one editor's controls into the row it shows, then calls onChange. */
    void writeRowBack(int editorIndex);

    int getFirstRow() const noexcept { return firstRow; }
    RowEditor& editor(int k) { return editors[(size_t) k]; }
    juce::ScrollBar& getScrollBar() noexcept { return scrollBar; }

    /** The amount as the list prints it: rounded, halves away from zero, "+" before positives. */
    static juce::String amountText(double value);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;

private:
    void buildEditor(int k);
    static juce::String amountParameterId(int row);

    juce::AudioProcessorValueTreeState& tree;
    ExtraState& extra;
    const juce::StringArray sourceNames;
    const juce::StringArray destinationIds;
    /** Draws the ON and BI switches as the editor's other small switches are drawn: a face lit
        in violet while on and the theme's mono bold label (a plain text button would take the
        stock proportional font). */
    struct SwitchLook : juce::LookAndFeel_V4
    {
        void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&, bool over,
                                  bool down) override;
        void drawButtonText(juce::Graphics&, juce::TextButton&, bool, bool) override {}
    };

    SwitchLook switchLook;                      // outlives the editors' switches
    std::array<RowEditor, visibleRows> editors; // each drops its attachment before its controls
    juce::ScrollBar scrollBar{true};
    int firstRow = 0;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModListView)
};
} // namespace vf::ui
