/*
 * Sets up, lays out and paints the notice that a preset replaced the ARP / SEQ settings. The
 * constructor prepares the UNDO button, resized pins it to the right end, and paint fills the
 * strip and draws the notice in the room left of the button. The owner assigns the button's click
 * handler.
 */
#include "ui/editor/ArpUndoStrip.h"

#include "core/InterfaceLanguage.h"
#include "ui/kit/OmbrivaleTheme.h"

ArpUndoStrip::ArpUndoStrip()
{
    setComponentID("arp-undo-strip");
    undoButton.setComponentID("arp-undo");
    undoButton.setWantsKeyboardFocus(false); // Return and Space belong to the fields
    undoButton.setButtonText(tr("\xe5\x85\x83\xe3\x81\xab\xe6\x88\xbb\xe3\x81\x99", "UNDO"));
    addAndMakeVisible(undoButton);
}

void ArpUndoStrip::resized()
{
    const int w = getWidth(), h = getHeight();
    // The button takes at most 120 px, less on a narrower strip, and is inset 2 px on every side;
    // both sizes are clamped at zero so a tiny strip never gives a negative size.
    const int bw = juce::jmin(w, 120);
    undoButton.setBounds(w - bw + 2, 2, juce::jmax(bw - 4, 0), juce::jmax(h - 4, 0));
}

void ArpUndoStrip::paint(juce::Graphics& g)
{
    g.fillAll(OmbrivaleTheme::bgDeep);
    g.setColour(OmbrivaleTheme::textSoft);
    g.setFont(OmbrivaleTheme::sans(13.5f));
    const int w = getWidth(), h = getHeight();
    // The text runs from x = 10 to 16 px short of the button, using the width resized gave it: at
    // w = 400 the button is 116 wide, so textWidth = 390 - 116 - 16 = 258.
    const int textWidth = juce::jmax(juce::jmax(w - 10, 0) - undoButton.getWidth() - 16, 0);
    g.drawText(tr("\xe3\x83\x97\xe3\x83\xaa\xe3\x82\xbb\xe3\x83\x83\xe3\x83\x88\xe3\x81\xae ARP / SEQ \xe3\x81\xab\xe7\xbd\xae\xe3\x81\x8d\xe6\x8f\x9b\xe3\x81\x88\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f\xe3\x80\x82\xe7\xbd\xae\xe3\x81\x8d\xe6\x8f\x9b\xe3\x81\x88\xe3\x81\x9f\xe3\x81\x8f\xe3\x81\xaa\xe3\x81\x84\xe3\x81\xa8\xe3\x81\x8d\xe3\x81\xaf ARP / SEQ \xe3\x82\xbf\xe3\x83\x96\xe3\x81\xae LOCK \xe3\x82\x92 ON \xe3\x81\xab",
                  "Replaced by the preset's ARP / SEQ. To keep yours, turn LOCK on in the ARP tab"),
               juce::Rectangle<int>(10, 0, textWidth, h), juce::Justification::centredLeft, true);
}
