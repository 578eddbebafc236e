/*
 * Implements the shared rotary knob: value text by unit kind or by a formatter, an accent colour
 * by kind, mouse handling that lets the owner's hooks claim a press and holds back an unclaimed
 * press until the mouse moves, and an inline text editor opened by a double-click. The editor is a
 * child of the knob's parent and is centred on the knob. Return, Escape, a focus move inside the
 * plug-in and a press anywhere outside it all close it through closeValueEditor, which reads the
 * text, detaches the editor and deletes it on a later message-loop turn.
 */
#include "ui/kit/OmbrivaleKnob.h"

#include "ui/kit/OmbrivaleTheme.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vf::ui
{
juce::String fixedDecimals(double v, int decimals)
{
    char buffer[64];
    // The "%.*f" form takes the decimal count as an argument, so fixedDecimals(-3.0, 1) gives
    // "-3.0".
    std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, v);
    return juce::String(buffer);
}

long long roundHalfAway(double v)
{
    // std::llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::llround(v);
}

juce::String plainValueText(double v)
{
    const auto n = roundHalfAway(v);
    // For 2.96 the nearest integer is 3 and the gap is 0.04, so the text is "3". For 2.94 the gap
    // is 0.06, so the text is "2.9".
    if (std::abs(v - static_cast<double>(n)) < 0.05)
        return juce::String(n);
    return fixedDecimals(v, 1);
}

double leadingNumber(const juce::String& text)
{
    // strtod alone would take "nan" and "inf"; only a plain decimal number is a value here.
    const auto s = text.trimStart().toStdString();
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const bool digitFirst = i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
    const bool pointDigit = i + 1 < s.size() && s[i] == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1]));
    // A value must start with a digit, or with a point followed by a digit, after an optional
    // sign. "-.5 dB" passes and gives -0.5, while "inf", "abc" and "." give 0.
    if (!digitFirst && !pointDigit)
        return 0.0;
    const double v = std::strtod(s.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}
} // namespace vf::ui

using vf::ui::fixedDecimals;
using vf::ui::roundHalfAway;

OmbrivaleKnob::OmbrivaleKnob(int accentKind_, int unitKind_)
    : juce::Slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), accentKind(accentKind_),
      unitKind(unitKind_)
{
    // The sweep is 270 degrees, clockwise from the lower left to the lower right. Passing true
    // stops a drag at either end instead of wrapping it round.
    setRotaryParameters(1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
}

OmbrivaleKnob::~OmbrivaleKnob()
{
    // Closed at once without committing: nothing may reach this knob after it is gone, and the
    // editor must not outlive the parent it was placed in.
    detachValueEditor().reset();
}

juce::Colour OmbrivaleKnob::accentForKind(int kind)
{
    switch (kind)
    {
        case 1: return juce::Colour(0xfff5a623);
        case 2: return juce::Colour(0xff36d6e7);
        case 3: return juce::Colour(0xff94a3b8);
        case 4: return juce::Colour(0xffa78bfa);
        case 5: return juce::Colour(0xff2dd4bf);
        case 6: return juce::Colour(0xff4a6070);
        default: return juce::Colour(0xffc5f536);
    }
}

juce::Colour OmbrivaleKnob::getAccentColour() const
{
    // The default custom colour is fully transparent and means that none is set, so a transparent
    // custom colour can never be chosen.
    return customColour.getAlpha() != 0 ? customColour : accentForKind(accentKind);
}

void OmbrivaleKnob::setTextFormatter(std::function<juce::String(double)> formatter)
{
    textFormatter = std::move(formatter);
    // Repaints because the painted value text now comes from the new formatter.
    repaint();
}

juce::String OmbrivaleKnob::formatValue() const
{
    return formatValue(getValue());
}

juce::String OmbrivaleKnob::formatValue(double v) const
{
    // A formatter, once set, replaces every unit kind's text.
    if (textFormatter)
        return textFormatter(v);

    const auto n = roundHalfAway(v);
    const double lo = getMinimum(), hi = getMaximum();
    switch (unitKind)
    {
        case 0: return vf::ui::plainValueText(v);
        case 1: return juce::String(n) + " ms";
        case 2: return juce::String(n) + " %";
        case 3: return juce::String(v > 0.0 ? "+" : "") + fixedDecimals(v, 1) + " dB";
        case 4: return v >= 10.0 ? juce::String(n) + " Hz" : fixedDecimals(v, 2) + " Hz";
        case 5: return fixedDecimals(v, 2);
        case 6:
        {
            static const char* const divisions[] = {"1/1", "1/2", "1/4D", "1/4", "1/8D", "1/8", "1/8T", "1/16", "1/16T"};
            // The rounded value picks the division after clamping to 0..8, so 3.4 gives "1/4" and
            // 12 gives "1/16T".
            return divisions[juce::jlimit(0LL, 8LL, n)];
        }
        case 7:
        {
            const double span = hi - lo;
            // This shows the position within the range. With a range of 20..200, a value of 110
            // gives 90 / 180 * 100 = "50%". A range of zero width gives "0%".
            const long long share = span <= 1e-9 ? 0 : roundHalfAway((v - lo) / span * 100.0);
            return juce::String(share) + "%";
        }
        case 8:
        {
            double share = 0.0;
            // Positive values are scaled against the maximum and negative ones against the
            // minimum's size. With -12..24, a value of 12 gives "+50%", -6 gives "-50%" and 0
            // gives "0%".
            if (v >= 0.0 && hi > 1e-9)
                share = v / hi * 100.0;
            else if (v < 0.0 && lo < -1e-9)
                share = v / std::abs(lo) * 100.0;
            const auto m = roundHalfAway(share);
            return juce::String(m > 0 ? "+" : "") + juce::String(m) + "%";
        }
        default: return fixedDecimals(v, 1);
    }
}

void OmbrivaleKnob::mouseDown(const juce::MouseEvent& e)
{
    // The hooks see the press first. State left over from the previous press is cleared whether or
    // not the hooks claim this one.
    gestureClaimed = gestureHooks.onMouseDown && gestureHooks.onMouseDown(e);
    pendingPress.reset();
    pressIgnored = false;
    if (gestureClaimed)
        return;
    // Slider::mouseDown is not called here. An unclaimed left press is only stored, and
    // Slider::mouseDown sees it later, when the first drag moves the mouse.
    if (e.mods.isPopupMenu())
        pressIgnored = true;
    else
        pendingPress.emplace(e);
}

void OmbrivaleKnob::mouseDrag(const juce::MouseEvent& e)
{
    if (gestureClaimed)
    {
        if (gestureHooks.onMouseDrag)
            gestureHooks.onMouseDrag(e);
        return;
    }
    if (pressIgnored)
        return;
    if (pendingPress.has_value())
    {
        // A drag that has not yet moved leaves the stored press held.
        if (e.getDistanceFromDragStart() == 0)
            return;
        // The press is copied before reset(), which destroys the stored event.
        const auto press = *pendingPress;
        pendingPress.reset();
        juce::Slider::mouseDown(press);
    }
    juce::Slider::mouseDrag(e);
}

void OmbrivaleKnob::mouseUp(const juce::MouseEvent& e)
{
    if (gestureClaimed)
    {
        gestureClaimed = false;
        if (gestureHooks.onMouseUp)
            gestureHooks.onMouseUp(e);
        return;
    }
    // If the slider never saw the press, it is not shown the release either, so it never gets a
    // release without its matching press.
    const bool clickOnly = pressIgnored || pendingPress.has_value();
    pressIgnored = false;
    pendingPress.reset();
    if (!clickOnly)
        juce::Slider::mouseUp(e);
}

void OmbrivaleKnob::mouseDoubleClick(const juce::MouseEvent&)
{
    // Slider::mouseDoubleClick is not called, so a double-click opens the editor rather than doing
    // the slider's own double-click handling. The parent is required because the editor is placed
    // in it.
    if (valueEditorOpen || !isEnabled() || getParentComponent() == nullptr)
        return;
    openValueEditor();
}

void OmbrivaleKnob::openValueEditor()
{
    valueEditorOpen = true;
    // The knob owns the editor but it is a child of the parent, so it can be wider than the knob
    // and sit above its neighbours.
    valueEditor = std::make_unique<juce::TextEditor>(juce::String());
    auto& ed = *valueEditor;

    ed.setText(vf::ui::plainValueText(getValue()), false);
    ed.selectAll();
    ed.setFont(OmbrivaleTheme::monoTypeface() != nullptr ? OmbrivaleTheme::mono(12.0f) : juce::Font(12.0f));
    ed.setJustification(juce::Justification::centred);
    ed.setColour(juce::TextEditor::backgroundColourId, juce::Colour(0xff1e1e28));
    ed.setColour(juce::TextEditor::textColourId, juce::Colours::white.withAlpha(0.9f));
    ed.setColour(juce::TextEditor::outlineColourId, juce::Colour(0xff3a3a50));
    ed.setColour(juce::TextEditor::focusedOutlineColourId, getAccentColour());
    ed.setColour(juce::TextEditor::highlightColourId, juce::Colour(0xff3a3a50));

    // The editor is at least 54 px wide and 20 px tall, centred on the knob. For a 40 px knob at x
    // = 100, it spans 93..147.
    const int w = juce::jmax(getWidth(), 54);
    ed.setBounds(getX() + getWidth() / 2 - w / 2, getY() + getHeight() / 2 - 10, w, 20);
    getParentComponent()->addAndMakeVisible(ed);
    ed.toFront(false);
    valueEditorFocus = std::make_unique<vf::ui::TextFieldFocus>(ed);
    valueEditorFocus->take();
    // selectAll before focus can be undone by the focus gain: select again now it is focused.
    ed.selectAll();

    clickListener.knob = this;
    clickListener.editor = &ed;
    // Registered with the desktop so that a press anywhere, even outside this component tree,
    // reaches the listener.
    juce::Desktop::getInstance().addGlobalMouseListener(&clickListener);

    // The callbacks hold a SafePointer, so an editor event that arrives after the knob is deleted
    // does nothing.
    juce::Component::SafePointer<OmbrivaleKnob> self(this);
    ed.onReturnKey = [self] { if (self != nullptr) self->closeValueEditor(true); };
    // The host taking the window's focus for a moment (its window manager activating it on the
    // double click) is no leaving of the editor: only a focus that moves within the plug-in is.
    ed.onFocusLost = [self]
    {
        if (self != nullptr && !vf::ui::TextFieldFocus::focusLeftTheWindow())
            self->closeValueEditor(true);
    };
    ed.onEscapeKey = [self] { if (self != nullptr) self->closeValueEditor(false); };
}

std::unique_ptr<juce::TextEditor> OmbrivaleKnob::detachValueEditor()
{
    if (!valueEditorOpen)
        return {};
    // The flag is cleared first, so any nested close call returns at once.
    valueEditorOpen = false;
    juce::Desktop::getInstance().removeGlobalMouseListener(&clickListener);
    clickListener.knob = nullptr;
    clickListener.editor = nullptr;
    valueEditorFocus.reset();

    auto ed = std::move(valueEditor);
    if (ed != nullptr)
    {
        // The callbacks are cleared before the editor leaves its parent, so a focus loss caused by
        // the removal cannot call back into the knob.
        ed->onReturnKey = nullptr;
        ed->onEscapeKey = nullptr;
        ed->onFocusLost = nullptr;
        if (auto* parent = ed->getParentComponent())
            parent->removeChildComponent(ed.get());
    }
    return ed;
}

void OmbrivaleKnob::closeValueEditor(bool commit)
{
    if (!valueEditorOpen)
        return;
    // The text is read before detaching, because detachValueEditor moves the editor out of
    // valueEditor.
    const auto typed = valueEditor != nullptr ? valueEditor->getText() : juce::String();
    auto ed = detachValueEditor();

    if (commit)
        setValue(juce::jlimit(getMinimum(), getMaximum(), vf::ui::leadingNumber(typed)), juce::sendNotificationAsync);

    // This runs inside the editor's own callbacks: it is deleted later, by the one posted call
    // that owns it.
    if (ed != nullptr)
    {
        // This is a shared_ptr because callAsync stores the lambda in a std::function, which needs
        // a copyable callable.
        std::shared_ptr<juce::TextEditor> owned(ed.release());
        juce::MessageManager::callAsync([owned]() mutable { owned.reset(); });
    }
}

void OmbrivaleKnob::GlobalClickListener::mouseDown(const juce::MouseEvent& e)
{
    if (knob == nullptr || editor == nullptr)
        return;
    auto* pressed = e.eventComponent;
    // Only presses on the editor or its children keep it open. A press on the knob itself also
    // commits.
    if (pressed == editor || editor->isParentOf(pressed))
        return;
    knob->closeValueEditor(true);
}
