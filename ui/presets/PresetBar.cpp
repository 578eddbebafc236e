/*
 * Drives a PresetSource from one row: previous and next around an LCD, then save and delete. Save
 * swaps the LCD for a name editor that nameFocus keeps focused, and delete swaps the whole row for
 * a red question with yes and no. The bar reads the source's index, names and flags, calls its
 * load, save and delete, and repaints on its onChange, which it sets on construction and clears on
 * destruction. An 8 Hz timer counts down a failure notice and polls the modified and edition-tag
 * flags.
 */
#include "ui/presets/PresetBar.h"

#include "ui/kit/DrawableText.h"

#include "ui/kit/OmbrivaleTheme.h"

// The bar itself: construction, layout, the name editor, the confirmation row and the timer.
// Painting is in PresetBarPainting.cpp, the menu and file choosers in PresetBarMenu.cpp.

namespace ombrivale
{
namespace
{
using OmbrivaleTheme::azure;
using OmbrivaleTheme::nameText;
const juce::Colour lcdFill = juce::Colour(0xff0a0a0b).darker(0.15f);

juce::String quotedQuestion(const juce::String& lead, const juce::String& name)
{
    // "DELETE" with "Pad" gives DELETE  "Pad"  ?.
    return lead + "  \"" + name + "\"  ?";
}
} // namespace

// source is dereferenced without checks here, in every callback and in the destructor: it must be
// non-null and outlive the bar.
PresetBar::PresetBar(PresetSource* presetSource) : source(presetSource)
{
    setOpaque(false);
    // The bar itself takes no clicks, but its children do, so clicks on the gaps between them
    // reach what lies beneath.
    setInterceptsMouseClicks(false, true);

    addAndMakeVisible(lcd);

    prevButton.onClick = [this] { source->loadPrevious(); };
    nextButton.onClick = [this] { source->loadNext(); };
    addAndMakeVisible(prevButton);
    addAndMakeVisible(nextButton);

    saveButton.onClick = [this] { startNaming(); };
    // Saving is enabled or disabled once here; refresh does not revisit it.
    saveButton.setEnabled(source->canSaveUserPresets());
    addAndMakeVisible(saveButton);

    deleteButton.onClick = [this] { askDeleteCurrent(); };
    // Delete starts disabled; refresh just below enables it when a user preset is current.
    deleteButton.setEnabled(false);
    addAndMakeVisible(deleteButton);

    yesButton.onClick = [this] { confirmDelete(); };
    noButton.onClick = [this] { endConfirm(); };
    addChildComponent(yesButton);
    addChildComponent(noButton);

    nameEditor.setFont(OmbrivaleTheme::sansBold(12.5f));
    nameEditor.setColour(juce::TextEditor::backgroundColourId, lcdFill);
    nameEditor.setColour(juce::TextEditor::textColourId, nameText);
    nameEditor.setColour(juce::TextEditor::outlineColourId, azure.withAlpha(0.65f));
    nameEditor.setColour(juce::TextEditor::focusedOutlineColourId, azure);
    nameEditor.setColour(juce::TextEditor::highlightColourId, azure.withAlpha(0.3f));
    nameEditor.setIndents(8, 4);
    // The editor and focus callbacks check a SafePointer, so one that arrives after the bar is
    // gone does nothing.
    juce::Component::SafePointer<PresetBar> self(this);
    nameEditor.onReturnKey = [self] {
        if (self != nullptr)
            self->finishNaming(true);
    };
    nameEditor.onEscapeKey = [self] {
        if (self != nullptr)
            self->finishNaming(false);
    };
    // The host taking the window's focus for a moment (its window manager activating it on a
    // click) is no leaving of the field: only a focus that moves within the plug-in closes it.
    nameEditor.onFocusLost = [self]
    {
        if (self != nullptr && !vf::ui::TextFieldFocus::focusLeftTheWindow())
            self->finishNaming(false);
    };
    nameFocus.onClickElsewhere = [self]
    {
        if (self != nullptr)
            self->finishNaming(false);
    };
    addChildComponent(nameEditor);

    confirmLabel.setFont(OmbrivaleTheme::sansBold(12.5f));
    confirmLabel.setColour(juce::Label::textColourId, juce::Colour(0xffe04848));
    confirmLabel.setJustificationType(juce::Justification::centredLeft);
    addChildComponent(confirmLabel);

    menuLook.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff0a0a0b).darker(0.1f));
    menuLook.setColour(juce::PopupMenu::textColourId, nameText);
    menuLook.setColour(juce::PopupMenu::headerTextColourId, azure);
    menuLook.setColour(juce::PopupMenu::highlightedBackgroundColourId, azure.withAlpha(0.22f));
    menuLook.setColour(juce::PopupMenu::highlightedTextColourId, nameText);

    // Replaces any earlier handler on the source; the destructor clears it so the source cannot
    // call into a destroyed bar.
    source->onChange = [this] { refresh(); };
    refresh();
    // noticeTicks counts these ticks, so a notice lasts noticeTimerTicks / 8 seconds.
    startTimerHz(8);
}

PresetBar::~PresetBar()
{
    stopTimer();
    source->onChange = nullptr;
}

void PresetBar::resized()
{
    int x = 0, y = 0, w = getWidth(), h = getHeight();
    // Heights above 36 shrink to a 28 px row centred vertically: with h = 40, the row starts at y
    // = 6.
    if (h > 36)
    {
        y += (h - 28) / 2;
        h = 28;
    }
    // The fixed parts take 168 px (22 + 6 + 6 + 22 + 6 + 50 + 6 + 50), and the LCD gets half of
    // the rest, at least 120. f right-aligns the row: with w = 600, d = 216 and f = 216.
    const int d = juce::jmax(120, (w - 168) / 2);
    const int f = x + w - (d + 168);

    prevButton.setBounds(f, y, 22, h);
    lcd.setBounds(f + 28, y, d, h);
    nameEditor.setBounds(f + 28, y + 1, d, h - 2);
    nextButton.setBounds(f + d + 34, y, 22, h);
    saveButton.setBounds(f + d + 62, y, 50, h);
    deleteButton.setBounds(f + d + 118, y, 50, h);
    // The question spans the previous button through the next button, and yes and no take the
    // places of save and delete.
    confirmLabel.setBounds(f, y, d + 62, h);
    yesButton.setBounds(saveButton.getBounds());
    noButton.setBounds(deleteButton.getBounds());
}

void PresetBar::refresh()
{
    const int i = source->getCurrentIndex();
    // A negative index (no preset) or one at or beyond the factory count is a user preset. With 10
    // factory presets, index 12 enables deletion and index 3 does not.
    deleteButton.setEnabled(source->canSaveUserPresets() && (i < 0 || i >= source->getNumFactoryPresets()));
    notice.clear();
    noticeTicks = 0;
    lcd.repaint();
}

void PresetBar::showFailure(PresetFailure failure, const juce::String& name)
{
    auto shown = vf::ui::drawableText(name, vf::ui::maxDrawnNameChars);
    // The name is shortened to drawable text, and an empty result shows "(no preset)".
    notice = presetFailureText(failure, shown.isEmpty() ? juce::String("(no preset)") : shown);
    noticeTicks = noticeTimerTicks;
    lcd.repaint();
}

void PresetBar::timerCallback()
{
    // 0 means no notice is running; the notice clears on the tick that brings the count down to
    // zero.
    if (noticeTicks > 0 && --noticeTicks == 0)
    {
        notice.clear();
        lcd.repaint();
    }
    const bool modified = source->isModified();
    const bool editionTag = source->showEditionTag();
    // The flags are polled, and the LCD repaints only when one of them changes.
    if (modified == lastModified && editionTag == lastEditionTag)
        return;
    lastModified = modified;
    lastEditionTag = editionTag;
    lcd.repaint();
}

void PresetBar::startNaming()
{
    notice.clear();
    noticeTicks = 0;
    lcd.setVisible(false);
    // The editor opens empty each time rather than showing the last typed name.
    nameEditor.setText({}, false);
    nameEditor.setVisible(true);
    // take follows setVisible because target() gives nothing for a field that is not showing, so
    // no focus would be grabbed.
    nameFocus.take();
}

void PresetBar::finishNaming(bool save)
{
    // This makes a second call do nothing, such as the focus loss that follows Return.
    if (!nameEditor.isVisible())
        return;
    // Read before hiding: hiding takes the focus away, which calls back here without saving.
    const auto name = nameEditor.getText().trim();
    // Released before hiding, so nameFocus stops pulling the focus back while the editor
    // disappears.
    nameFocus.release();
    nameEditor.setVisible(false);
    lcd.setVisible(true);
    // A failed save (a read-only file or folder, a full disk) changed nothing: say so.
    if (save && name.isNotEmpty() && !source->saveUserPreset(name))
        showFailure(PresetFailure::save, name);
}

void PresetBar::askDeleteCurrent()
{
    const int i = source->getCurrentIndex();
    // Factory presets are never offered for deletion: the call returns without asking.
    if (i >= 0 && i < source->getNumFactoryPresets())
        return;
    auto name = vf::ui::drawableText(source->getCurrentPresetName(), vf::ui::maxDrawnNameChars);
    if (name.isEmpty())
        name = "(no preset)";
    enterConfirm(quotedQuestion("DELETE", name));
}

void PresetBar::askDeleteGroup(const juce::String& group)
{
    // A non-empty pendingGroup marks the question as a pack deletion; endConfirm clears it so a
    // later single deletion is not taken for one.
    pendingGroup = group;
    enterConfirm(quotedQuestion("DELETE PACK", vf::ui::drawableText(group, vf::ui::maxDrawnNameChars)));
}

void PresetBar::enterConfirm(const juce::String& question)
{
    confirmLabel.setText(question, juce::dontSendNotification);
    for (auto* c : {static_cast<juce::Component*>(&prevButton), static_cast<juce::Component*>(&lcd),
                    static_cast<juce::Component*>(&nextButton), static_cast<juce::Component*>(&saveButton),
                    static_cast<juce::Component*>(&deleteButton)})
        c->setVisible(false);
    confirmLabel.setVisible(true);
    yesButton.setVisible(true);
    noButton.setVisible(true);
}

void PresetBar::confirmDelete()
{
    // Copied because endConfirm clears pendingGroup before the failure notice needs the name.
    const auto group = pendingGroup;
    if (group.isNotEmpty())
    {
        const bool deleted = source->deleteFactoryGroup(group);
        endConfirm();
        if (!deleted)
            showFailure(PresetFailure::remove, group);
        return;
    }
    // Without a user preset current the call deletes nothing, and nothing failed.
    const bool userPreset = source->getCurrentIndex() >= source->getNumFactoryPresets();
    const auto name = source->getCurrentPresetName();
    const bool deleted = source->deleteCurrentUserPreset();
    endConfirm();
    if (!deleted && userPreset)
        showFailure(PresetFailure::remove, name);
}

void PresetBar::endConfirm()
{
    pendingGroup.clear();
    confirmLabel.setVisible(false);
    yesButton.setVisible(false);
    noButton.setVisible(false);
    // This restores only visibility: the delete button keeps whatever enabled state refresh last
    // gave it.
    for (auto* c : {static_cast<juce::Component*>(&prevButton), static_cast<juce::Component*>(&lcd),
                    static_cast<juce::Component*>(&nextButton), static_cast<juce::Component*>(&saveButton),
                    static_cast<juce::Component*>(&deleteButton)})
        c->setVisible(true);
}
} // namespace ombrivale
