#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vf::ui
{
/** Keeps the keyboard focus on a text field once the user clicked it or code opened it for typing.

    A host moves the X input focus between its own window and the plug-in's whenever its window
    manager activates it (often on the very click that focused the field). When the plug-in's
    window gets the focus back, JUCE hands the keyboard focus to the component that held it when
    the window last lost it (a button, the browser), and the keys typed next go there. While the
    field holds the focus, every such change puts the focus back on it; a mouse-down elsewhere in
    the plug-in, or the field's hiding, lets go. The field is a text editor, or a component holding
    one (an editable combo box: the focus goes to its label's editor while that is open).
    Message thread only. */
class TextFieldFocus : private juce::FocusChangeListener, private juce::MouseListener
{
public:
    explicit TextFieldFocus(juce::Component& field);
    ~TextFieldFocus() override;

    /** Gives the field the keyboard focus and keeps it there. */
    void take();
    /** Stops keeping the focus (the focus itself stays where it is). */
    void release();
    bool isHeld() const noexcept { return held; }

    /** Called when the user presses the mouse elsewhere in the plug-in while the field holds the
        focus (the field may close then); the focus is let go first. */
    std::function<void()> onClickElsewhere;

    /** Whether the window merely lost the keyboard focus to the host (no component of the plug-in
        has it): a field should not close on such a loss. */
    static bool focusLeftTheWindow();

private:
    void globalFocusChanged(juce::Component* focused) override;
    void mouseDown(const juce::MouseEvent& e) override;
    /** The component that takes the typing: the field, or the text editor open inside it. */
    juce::Component* target() const;

    juce::Component& field;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE(TextFieldFocus)
};
} // namespace vf::ui
