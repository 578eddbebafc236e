#pragma once

#include "core/HelpTexts.h"
#include "presets/PresetSource.h"
#include "ui/kit/TextFieldFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace ombrivale
{
/** The one-line preset strip: "<", the LCD (number badge, edition tag, name, modified star), ">",
    SAVE and DEL. SAVE turns the LCD into a name editor, DEL the row into a confirmation row. The
    bar knows presets only through its source, which must outlive it. Message thread only. */
class PresetBar : public juce::Component, public juce::Timer
{
public:
    explicit PresetBar(PresetSource* source);
    ~PresetBar() override;

    void resized() override;
    /** At 8 Hz: repaints the LCD only when the modified flag or the edition tag changed, or a
        failure notice has had its time. */
    void timerCallback() override;

    /** Enables DEL for no preset or a user preset (when the source can save), ends a failure
        notice, repaints the LCD. Installed as the source's change notice. */
    void refresh();
    /** Shows in the LCD, for a few seconds in place of the name, that a command failed. */
    void showFailure(PresetFailure failure, const juce::String& name);
    /** Enters the confirmation row for the current user preset; factory presets are ignored. */
    void askDeleteCurrent();
    /** Leaves the confirmation row. */
    void endConfirm();

    // The preset menu and the file choosers.
    void showPresetMenu();
    juce::PopupMenu buildPresetMenu();
    void handleMenuResult(int result);
    void exportWithChooser();
    void importWithChooser();
    /** What the choosers hand back: the empty file does nothing. */
    void exportChosen(const juce::File& file);
    /** Imports an existing file (not a folder or a missing path), then refreshes. */
    void importChosen(const juce::File& file);
    /** The file the export chooser proposes, inside the documents folder. */
    juce::File proposedExportFile();

    class LcdDisplay : public juce::Component
    {
    public:
        explicit LcdDisplay(PresetBar& owner);
        void mouseEnter(const juce::MouseEvent&) override;
        void mouseExit(const juce::MouseEvent&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void paint(juce::Graphics&) override;

        /** Where the parts of the display go at the current size and source state. */
        struct Layout
        {
            juce::Rectangle<float> badge;
            int separatorX = 0;
            juce::Rectangle<float> tag; // empty without the edition tag
            juce::Rectangle<int> name;  // where the name is drawn (cut with an ellipsis)
            float starX = -1.0f;        // -1 while not modified
        };
        Layout computeLayout() const;
        /** "---", or "F"/"U" and the number padded to at least two digits. */
        juce::String getBadgeText() const;
        /** The current name, or "(no preset)". */
        juce::String shownName() const;

        PresetBar& owner;
        bool hovered = false;
    };

    class ChevronButton : public juce::Button
    {
    public:
        explicit ChevronButton(const juce::String& text);
        void paintButton(juce::Graphics&, bool over, bool down) override;

        juce::String text;
    };

    class StampButton : public juce::Button
    {
    public:
        StampButton(const juce::String& text, int kind);
        void paintButton(juce::Graphics&, bool over, bool down) override;

        juce::String text;
        int kind; // 0 SAVE, 1 DEL, 2 YES, 3 NO
    };

    class MenuLook : public juce::LookAndFeel_V4
    {
    public:
        void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
        void drawPopupMenuSectionHeader(juce::Graphics&, const juce::Rectangle<int>& area,
                                        const juce::String& name) override;
        juce::Font getPopupMenuFont() override;
    };

    /** When set, a click on the LCD calls it instead of opening the preset menu. */
    std::function<void()> onLcdClick;

    PresetSource* const source;
    LcdDisplay lcd{*this};
    ChevronButton prevButton{"<"};
    ChevronButton nextButton{">"};
    StampButton saveButton{"SAVE", 0};
    StampButton deleteButton{"DEL", 1};
    StampButton yesButton{"YES", 2};
    StampButton noButton{"NO", 3};
    juce::TextEditor nameEditor;
    vf::ui::TextFieldFocus nameFocus{nameEditor}; // keeps the focus on the field while naming
    juce::Label confirmLabel;
    MenuLook menuLook;
    juce::StringArray menuGroupNames; // factory groups of the last built menu, in menu order
    juce::String pendingGroup;        // group awaiting deletion; empty: the current user preset
    std::unique_ptr<juce::FileChooser> chooser;
    bool lastModified = false, lastEditionTag = false;
    juce::String notice; // the failure the LCD shows in place of the name; empty: none
    int noticeTicks = 0; // timer ticks the notice stays

    static constexpr int noticeTimerTicks = 48; // six seconds at 8 Hz

private:
    void startNaming();
    void finishNaming(bool save);
    void confirmDelete();
    void askDeleteGroup(const juce::String& group);
    void enterConfirm(const juce::String& question);
    juce::PopupMenu::Item makeFactoryItem(int index);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetBar)
};
} // namespace ombrivale
