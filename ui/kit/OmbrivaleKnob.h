#pragma once

#include "ui/kit/TextFieldFocus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/** The behaviour every rotary control shares: the accent colour by kind, the value text by unit
    kind or by a formatter, an inline value editor opened by a double-click, and gesture hooks
    through which the owner can take over a mouse press before the slider sees it. Knows nothing of
    parameters: the owner binds it with a slider attachment. Message thread only. */
class OmbrivaleKnob : public juce::Slider
{
public:
    /** Called before the knob's own mouse handling. onMouseDown returning true claims the press:
        the slider then sees neither it nor its drag and release, which go to the other two. */
    struct GestureHooks
    {
        std::function<bool(const juce::MouseEvent&)> onMouseDown;
        std::function<void(const juce::MouseEvent&)> onMouseDrag;
        std::function<void(const juce::MouseEvent&)> onMouseUp;
    };

    OmbrivaleKnob(int accentKind, int unitKind);
    ~OmbrivaleKnob() override;

    int accentKind = 0;                          // 0..6, see accentForKind
    int unitKind = 0;                            // 0..8, see formatValue
    juce::Colour customColour{0x00000000};       // wins over the kind when its alpha is not 0
    GestureHooks gestureHooks;

    static juce::Colour accentForKind(int kind);
    juce::Colour getAccentColour() const;

    /** An empty formatter restores the unit kind's text. */
    void setTextFormatter(std::function<juce::String(double)> formatter);

    /** The value text of the current value. */
    juce::String formatValue() const;
    /** The value text of any value, with this knob's unit kind, range and formatter. */
    juce::String formatValue(double v) const;

    /** Closes the inline editor, setting the typed value when `commit`; nothing when closed. */
    void closeValueEditor(bool commit);
    bool isValueEditorOpen() const noexcept { return valueEditorOpen; }
    juce::TextEditor* getValueEditor() const noexcept { return valueEditor.get(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    /** Commits the open editor when the mouse goes down anywhere outside it. */
    class GlobalClickListener : public juce::MouseListener
    {
    public:
        void mouseDown(const juce::MouseEvent& e) override;

        OmbrivaleKnob* knob = nullptr;
        juce::TextEditor* editor = nullptr;
    };

    void openValueEditor();
    /** Detaches the editor from the knob, the desktop and its callbacks; the caller owns it. */
    std::unique_ptr<juce::TextEditor> detachValueEditor();

    std::function<juce::String(double)> textFormatter;
    bool gestureClaimed = false;
    // The slider begins the host's change gesture on its press: a press reaches it only with the
    // first drag that moves the mouse, so a click that changes nothing sends no gesture.
    std::optional<juce::MouseEvent> pendingPress;
    bool pressIgnored = false; // a right-button press: the owner's menu, never a value change
    bool valueEditorOpen = false;
    std::unique_ptr<juce::TextEditor> valueEditor;
    std::unique_ptr<vf::ui::TextFieldFocus> valueEditorFocus; // keeps the focus on the open editor
    GlobalClickListener clickListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OmbrivaleKnob)
};

namespace vf::ui
{
/** A number with a fixed count of decimals, as the standard library formats it ("%.*f"). */
juce::String fixedDecimals(double v, int decimals);
/** The nearest integer, halves away from zero. */
long long roundHalfAway(double v);
/** The inline editor's and unit kind 0's text: the nearest integer when within 0.05 of it, else
    one decimal. */
juce::String plainValueText(double v);
/** The leading number of a typed text; 0 when there is none or it is not finite. */
double leadingNumber(const juce::String& text);
} // namespace vf::ui
