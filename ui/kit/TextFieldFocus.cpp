#include "ui/kit/TextFieldFocus.h"

namespace vf::ui
{
TextFieldFocus::TextFieldFocus(juce::Component& f) : field(f)
{
    field.addMouseListener(this, true);
}

TextFieldFocus::~TextFieldFocus()
{
    release();
    field.removeMouseListener(this);
}

void TextFieldFocus::take()
{
    if (!held)
    {
        held = true;
        juce::Desktop::getInstance().addFocusChangeListener(this);
        juce::Desktop::getInstance().addGlobalMouseListener(this);
    }
    if (auto* t = target(); t != nullptr && !t->hasKeyboardFocus(false))
        t->grabKeyboardFocus();
}

void TextFieldFocus::release()
{
    if (!held)
        return;
    held = false;
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
}

bool TextFieldFocus::focusLeftTheWindow()
{
    return juce::Component::getCurrentlyFocusedComponent() == nullptr;
}

juce::Component* TextFieldFocus::target() const
{
    if (!field.isShowing())
        return nullptr;
    if (dynamic_cast<juce::TextEditor*>(&field) != nullptr)
        return &field;
    std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component*
    {
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<juce::TextEditor*>(child) != nullptr && child->isShowing())
                return child;
            if (auto* inner = find(*child))
                return inner;
        }
        return nullptr;
    };
    return find(field);
}

void TextFieldFocus::globalFocusChanged(juce::Component* focused)
{
    // Nothing focused: the window lost the focus to the host; the field takes it back when the
    // window has it again (the next change).
    if (!held || focused == nullptr)
        return;
    auto* t = target();
    if (t == nullptr)
    {
        release();
        return;
    }
    if (focused != t && !t->isParentOf(focused))
        t->grabKeyboardFocus();
}

void TextFieldFocus::mouseDown(const juce::MouseEvent& e)
{
    // Seen twice for a click on the field (as its listener and globally): both say the same.
    if (e.eventComponent == &field || field.isParentOf(e.eventComponent))
    {
        take();
        return;
    }
    if (!held)
        return;
    release();
    if (onClickElsewhere)
        onClickElsewhere();
}
} // namespace vf::ui
