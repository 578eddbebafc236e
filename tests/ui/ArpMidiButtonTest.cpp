/*
 * Tests the button that drags the arpeggiator's phrase out as a MIDI file. The fixture shows the
 * button in the kit view host and installs the three callbacks the panel installs: canDrag decides
 * from the arp mode and the captured notes, makeFile exports the processor's phrase, and
 * performDrag records each file, whether it existed and its lines as read back by mido. Tests set
 * arp_mode and drive presses and drags through the host. They then check how many files were made,
 * what was dragged and how the button is drawn.
 */
#include "KitViewHost.h"

#include "arp/PhraseExport.h"
#include "support/PhraseMidiReader.h"
#include "ui/kit/ArpMidiButton.h"

using vf::ui::ArpMidiButton;

namespace
{
// The button's size; centre below is its middle, (85, 13).
constexpr int buttonWidth = 170, buttonHeight = 26;

class ArpMidiButtonTest : public vf::test::KitViewHost
{
protected:
    ArpMidiButton& showButton()
    {
        auto& processor = host.processor();
        auto& button = showView(std::make_unique<ArpMidiButton>(OmbrivaleTheme::violet), buttonWidth, buttonHeight);
        // As the panel installs them.
        button.canDrag = [&processor]
        {
            const auto settings = processor.readArpSettings();
            return settings.mode == ArpMode::Seq || (settings.mode == ArpMode::Arp && !processor.getCapturedNotes().empty());
        };
        button.makeFile = [this, &processor]
        {
            // Counted so a test can tell that a press makes its file once, not once per drag
            // event.
            ++filesMade;
            return processor.exportPhraseMidiFile();
        };
        button.performDrag = [this](const juce::File& file)
        {
            // Existence and content are read at the moment of each drag, so every entry shows the
            // file as that drag saw it.
            dragged.push_back(file);
            draggedExisted.push_back(file.existsAsFile());
            draggedContent.push_back(vf::test::readWithMido(file));
        };
        return button;
    }

    void setMode(int mode)
    {
        auto* p = host.processor().parameters.getParameter("arp_mode");
        // The parameter takes a normalised value, so the plain mode index goes through
        // convertTo0to1 first.
        p->setValueNotifyingHost(p->convertTo0to1((float) mode));
    }

    /** The brightest pixel of the button: its text. */
    juce::Colour brightestPixel()
    {
        const auto shot = host.snapshot();
        juce::Colour best(0xff000000);
        // The 2 px margin keeps the edge rows, where the accent outline is probed, out of the
        // search.
        for (int y = 2; y < buttonHeight - 2; ++y)
            for (int x = 2; x < buttonWidth - 2; ++x)
                if (const auto c = host.colourAt(shot, {(float) x, (float) y});
                    c.getBrightness() > best.getBrightness())
                    best = c;
        return best;
    }

    static constexpr juce::Point<float> centre{85.0f, 13.0f};

    int filesMade = 0;
    std::vector<juce::File> dragged;
    std::vector<bool> draggedExisted;
    std::vector<juce::StringArray> draggedContent;
};

TEST_F(ArpMidiButtonTest, SequencerPhraseOnNote60IsDraggedOncePerPress)
{
    showButton();
    setMode(2); // SEQ, nothing captured

    host.click(centre);
    // Moves of 3 px along either axis stay under the drag threshold.
    host.drag(centre, centre + juce::Point<float>(3.0f, 0.0f), 3);
    host.drag(centre, centre + juce::Point<float>(0.0f, 3.0f), 3);
    EXPECT_EQ(filesMade, 0) << "a press that moves 3 px or less makes no file";
    EXPECT_TRUE(dragged.empty());

    // A 4 px move crosses the threshold: one file is made and dragged.
    host.drag(centre, centre + juce::Point<float>(4.0f, 0.0f), 4);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(filesMade, 1);
    EXPECT_TRUE(draggedExisted[0]);
    EXPECT_EQ(dragged[0].getFileName(), "VIREN FLUX phrase.mid");

    auto& processor = host.processor();
    // The expected phrase from note 60 at velocity 100 / 127; the 500000 microseconds per quarter
    // note in the expected lines is 60,000,000 / 120.
    const auto events = vf::synth::renderArpPhrase(processor.extraState.step, processor.readArpSettings(),
                                                   {{60, 100.0f / 127.0f, 1}}, 120.0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(draggedContent[0], vf::test::expectedMidoLines(events, 500000));
    // The third line of the readback must be the first note: 60 at velocity 100.
    EXPECT_TRUE(draggedContent[0][2].startsWith("on 0 60 100 1")) << draggedContent[0][2];

    // Further drag events of a press do nothing; the next press drags again.
    host.drag(centre, centre + juce::Point<float>(60.0f, 20.0f), 12);
    // The 12-step drag is a new press, so it makes exactly one more file, 2 in all.
    EXPECT_EQ(filesMade, 2);
    EXPECT_EQ(dragged.size(), 2u);
}

TEST_F(ArpMidiButtonTest, ArpeggiatorWithNothingCapturedRefusesAndDims)
{
    auto& button = showButton();
    setMode(1); // ARP
    host.move(centre);
    host.pump();
    EXPECT_TRUE(button.hover);
    EXPECT_FALSE(button.draggable());
    // With nothing to drag, the text is dim and the top row shows no accent outline.
    EXPECT_TRUE(vf::test::coloursMatch(brightestPixel(), juce::Colour(0xff6b7280), 24));
    EXPECT_TRUE(vf::test::coloursMatch(host.colourAt({85.0f, 0.0f}), juce::Colour(0xff05070a), 6))
        << "no accent outline";

    host.drag(centre, centre + juce::Point<float>(30.0f, 0.0f));
    EXPECT_EQ(filesMade, 0);
    EXPECT_TRUE(dragged.empty());

    // Once a chord is captured the same gesture drags the arpeggio.
    juce::MidiBuffer chord;
    chord.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8) 100), 0);
    chord.addEvent(juce::MidiMessage::noteOn(1, 67, (juce::uint8) 100), 0);
    // Rendering blocks that hold the note-ons lets the processor capture the chord.
    host.renderBlocks(4, chord);
    ASSERT_FALSE(host.processor().getCapturedNotes().empty());
    button.repaint();
    // A 1 px move gives a fresh hover event after the repaint, so the snapshot shows the draggable
    // look: bright text and a violet top row.
    host.move(centre + juce::Point<float>(1.0f, 0.0f));
    host.pump();
    EXPECT_GT(brightestPixel().getBrightness(), 0.85f) << brightestPixel().toString();
    EXPECT_TRUE(vf::test::coloursMatch(host.colourAt({85.0f, 0.0f}), OmbrivaleTheme::violet, 6));

    host.drag(centre, centre + juce::Point<float>(30.0f, 0.0f));
    ASSERT_EQ(dragged.size(), 1u);
    // The arpeggio starts on 64, the lower of the captured notes.
    EXPECT_TRUE(draggedContent[0][2].startsWith("on 0 64 ")) << draggedContent[0].joinIntoString(" | ");
}

TEST_F(ArpMidiButtonTest, WithoutAFileNoDragStartsAndTheNextEventRetries)
{
    auto& button = showButton();
    setMode(2);
    int attempts = 0;
    button.makeFile = [&]
    {
        ++attempts;
        // An empty File names no file, so no drag may start.
        return juce::File(); // nothing written
    };
    host.drag(centre, centre + juce::Point<float>(40.0f, 0.0f), 8);
    // 40 px in 8 steps is 5 px a step, so each step is past the threshold and asks for the file
    // again.
    EXPECT_GE(attempts, 7); // every drag event past 3 px asks again
    EXPECT_TRUE(dragged.empty());
    EXPECT_FALSE(button.dragStarted);

    // A folder is no file to drag either.
    button.makeFile = [] { return juce::File::getCurrentWorkingDirectory(); };
    host.drag(centre, centre + juce::Point<float>(40.0f, 0.0f), 8);
    EXPECT_TRUE(dragged.empty());
    EXPECT_FALSE(button.dragStarted);
}

} // namespace
