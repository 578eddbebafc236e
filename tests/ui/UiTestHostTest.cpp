// The UI test host itself: real input through the window's peer reaches JUCE's own widgets as a
// user's does, and the colour probe reads what was drawn.

#include "core/InterfaceLanguage.h"
#include "harness/EditorHost.h"
#include "platform/Environment.h"
#include "support/UiTestHost.h"

#include <gtest/gtest.h>

namespace vf::test
{
namespace
{
/** A plain panel that counts the mouse events JUCE delivers to it. */
struct CountingPanel : juce::Component
{
    // 400 x 300 is the panel's unscaled size. The host scales the window from it.
    CountingPanel() { setSize(400, 300); }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(background);
        g.setColour(fill);
        g.fillRect(fillArea);
    }
    // Keeps the position and modifiers of the latest press, so tests can check coordinates and
    // buttons.
    void mouseDown(const juce::MouseEvent& e) override
    {
        ++downs;
        lastDown = e.position;
        lastMods = e.mods;
    }
    void mouseDoubleClick(const juce::MouseEvent&) override { ++doubleClicks; }
    void mouseEnter(const juce::MouseEvent&) override { ++enters; }
    void mouseExit(const juce::MouseEvent&) override { ++exits; }
    // Wheel deltas add up, so several wheel events would show as one sum.
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { wheelY += w.deltaY; }

    juce::Colour background{0xff203040}, fill{0xffe04010};
    juce::Rectangle<int> fillArea{40, 30, 100, 60};
    int downs = 0, doubleClicks = 0, enters = 0, exits = 0;
    float wheelY = 0.0f;
    juce::Point<float> lastDown;
    juce::ModifierKeys lastMods;
};

/** A panel of JUCE widgets with component ids. */
struct WidgetPanel : juce::Component
{
    // The slider sits inside holder at (10, 10), and holder sits at (20, 80). boundsOf must add
    // the two offsets, giving (30, 90).
    WidgetPanel()
    {
        button.setComponentID("test-button");
        slider.setComponentID("test-slider");
        editor.setComponentID("test-editor");
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange(0.0, 1.0);
        slider.setValue(0.0, juce::dontSendNotification);
        // A double click on the slider sets it back to 0.5, which the drag test relies on.
        slider.setDoubleClickReturnValue(true, 0.5);
        holder.setComponentID("holder");
        holder.addAndMakeVisible(slider);
        for (auto* c : std::initializer_list<juce::Component*>{&button, &holder, &editor})
            addAndMakeVisible(c);
        button.setBounds(20, 20, 120, 40);
        holder.setBounds(20, 80, 320, 60);
        slider.setBounds(10, 10, 300, 40);
        editor.setBounds(20, 160, 200, 30);
        setSize(400, 220);
    }

    juce::TextButton button{"Press"};
    juce::Component holder;
    juce::Slider slider;
    juce::TextEditor editor;
};
} // namespace

TEST(UiTestHost, AButtonClickedForRealFiresOnceAtEveryScale)
{
    UiTestHost host;
    for (const float scale : {0.6f, 1.0f, 1.25f, 1.5f})
    {
        auto& panel = host.show(std::make_unique<WidgetPanel>(), scale);
        int clicks = 0;
        panel.button.onClick = [&] { ++clicks; };
        // The window is the panel size times the scale, rounded: 400 * 0.6 = 240 and 400 * 1.25 =
        // 500.
        EXPECT_EQ(host.window().getWidth(), juce::roundToInt(400 * scale));

        host.click("test-button");
        EXPECT_EQ(clicks, 1) << scale;
        // A click beside the button misses it.
        host.click({200.0f, 40.0f});
        EXPECT_EQ(clicks, 1) << scale;
        host.savePng("host", "widgets");
    }
}

TEST(UiTestHost, ASliderDraggedForRealFollowsTheMouseAndADoubleClickResetsIt)
{
    UiTestHost host;
    auto& panel = host.show(std::make_unique<WidgetPanel>(), 1.25f);
    int changes = 0, starts = 0, ends = 0;
    panel.slider.onValueChange = [&] { ++changes; };
    panel.slider.onDragStart = [&] { ++starts; };
    panel.slider.onDragEnd = [&] { ++ends; };

    const auto area = host.boundsOf("test-slider");
    // Expected in panel coordinates: 20 + 10 = 30 and 80 + 10 = 90.
    EXPECT_EQ(area, juce::Rectangle<float>(30.0f, 90.0f, 300.0f, 40.0f)); // panel coordinates, through a child
    // The drag starts at the centre, x = 180, where the value is about 0.5. Moving 100 of the 300
    // units right should bring it to roughly 0.8, hence the check for more than 0.6.
    host.drag(area.getCentre(), area.getCentre().translated(100.0f, 0.0f));
    EXPECT_GT(panel.slider.getValue(), 0.6);
    EXPECT_GT(changes, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(ends, 1);

    host.doubleClick("test-slider");
    EXPECT_DOUBLE_EQ(panel.slider.getValue(), 0.5);
}

TEST(UiTestHost, ADoubleClickIsSeenAsOneAndSeparateClicksStaySeparate)
{
    UiTestHost host;
    auto& panel = host.show(std::make_unique<CountingPanel>(), 0.8f);

    host.doubleClick({200.0f, 150.0f});
    EXPECT_EQ(panel.doubleClicks, 1);
    // A double click delivers two presses, and only the second counts as the double click.
    EXPECT_EQ(panel.downs, 2);

    host.click({200.0f, 150.0f});
    host.click({200.0f, 150.0f});
    EXPECT_EQ(panel.doubleClicks, 1);
    // Two separate clicks add two presses but must not be merged into another double click.
    EXPECT_EQ(panel.downs, 4);
}

TEST(UiTestHost, EventsArriveAtPanelCoordinatesWithModifiersAndHover)
{
    UiTestHost host;
    auto& panel = host.show(std::make_unique<CountingPanel>(), 1.5f);

    // At scale 1.5, the position must come back in unscaled panel coordinates, within 0.01.
    host.rightClick({123.0f, 45.0f}, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR(panel.lastDown.x, 123.0f, 0.01f);
    EXPECT_NEAR(panel.lastDown.y, 45.0f, 0.01f);
    EXPECT_TRUE(panel.lastMods.isRightButtonDown());
    EXPECT_TRUE(panel.lastMods.isShiftDown());

    host.wheel({50.0f, 50.0f}, -0.5f);
    EXPECT_FLOAT_EQ(panel.wheelY, -0.5f);

    // Leaving the window (pointer beyond its edge) is an exit; coming back an enter.
    const int enters = panel.enters;
    // x = 500 is beyond the 400-wide panel, so the pointer has left the window.
    host.move({500.0f, 50.0f});
    EXPECT_EQ(panel.exits, 1);
    host.move({10.0f, 10.0f});
    EXPECT_EQ(panel.enters, enters + 1);
}

TEST(UiTestHost, TextTypedIntoAClickedEditorArrivesAndKeysReachTheFocus)
{
    UiTestHost host;
    auto& panel = host.show(std::make_unique<WidgetPanel>(), 1.0f);

    host.click("test-editor");
    ASSERT_TRUE(panel.editor.hasKeyboardFocus(false));
    // The last two bytes encode one non-ASCII character in UTF-8. A single backspace leaving "ab
    // c" proves it arrived as one character.
    host.type(juce::CharPointer_UTF8("ab c\xc3\xa9"));
    EXPECT_EQ(panel.editor.getText(), juce::String(juce::CharPointer_UTF8("ab c\xc3\xa9")));
    host.key(juce::KeyPress::backspaceKey);
    EXPECT_EQ(panel.editor.getText(), "ab c");
    // Command-A selects all the text, so typing "x" replaces it.
    host.key(juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
    host.type("x");
    EXPECT_EQ(panel.editor.getText(), "x");
}

TEST(UiTestHost, TheColourProbeReadsAFilledRectangleExactlyAtAFractionalScale)
{
    UiTestHost host;
    auto& panel = host.show(std::make_unique<CountingPanel>(), 1.25f);
    const auto shot = host.snapshot();
    // 400 x 300 at 1.25 gives 500 x 375 pixels.
    EXPECT_EQ(shot.getWidth(), 500);
    EXPECT_EQ(shot.getHeight(), 375);

    // The rectangle 40, 30, 100 x 60 covers window pixels 50..174 and 37..112 (one edge row
    // half covered at the bottom: 90 x 1.25 = 112.5).
    for (const auto p : {juce::Point<float>(40.1f, 30.9f), juce::Point<float>(139.3f, 89.0f), juce::Point<float>(90, 60)})
        EXPECT_EQ(host.colourAt(shot, p), panel.fill) << p.toString();
    // Points just outside: 39.5 maps to 49.4 and 140.1 to 175.1 across, and 29.5 maps to 36.9
    // down. The far corner shows background.
    for (const auto p : {juce::Point<float>(39.5f, 50.0f), juce::Point<float>(140.1f, 50.0f), juce::Point<float>(90, 29.5f),
                         juce::Point<float>(399.0f, 299.0f)})
        EXPECT_EQ(host.colourAt(shot, p), panel.background) << p.toString();

    // The picture on disk is the same window.
    const auto file = host.savePng("host", "probe");
    const auto loaded = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(loaded.isValid());
    // The saved image is in window pixels. (100, 60) is panel point (80, 48), inside the fill.
    EXPECT_EQ(loaded.getPixelAt(100, 60), panel.fill);
}

TEST(UiTestHost, PaintsAreCountedWhenTheWindowRepaints)
{
    UiTestHost host;
    auto& panel = host.show(std::make_unique<CountingPanel>(), 1.0f);
    // Let the paints from opening the window finish before counting starts.
    host.pump(50);
    PaintCounter paints(panel);
    EXPECT_TRUE(host.pumpUntil([&] { return paints.count() > 0; })); // installing it repaints once
    ASSERT_TRUE(host.settle(paints));
    // Counting starts from zero once the window has settled.
    paints.reset();
    host.pump(50);
    EXPECT_EQ(paints.count(), 0); // nothing asked for a repaint

    panel.repaint();
    EXPECT_TRUE(host.pumpUntil([&] { return paints.count() > 0; }));
    // Then it is quiet again: a component that kept asking for paints would never settle.
    EXPECT_TRUE(host.settle(paints));
    const int afterRepaint = paints.count();
    host.pump(100);
    EXPECT_EQ(paints.count(), afterRepaint);
}

TEST(UiTestHost, ADragOnAnAttachedSliderReachesTheHostAsOneGesture)
{
    UiTestHost host;
    auto& processor = host.processor();
    // Records the begin, value and end messages the processor sends, as a host would receive them.
    vf::harness::HostLog log(processor); // what a host hears from this processor
    auto& panel = host.show(std::make_unique<WidgetPanel>(), 0.9f);
    juce::AudioProcessorValueTreeState::SliderAttachment attachment(processor.parameters, "out", panel.slider);
    // Anything the attachment sent while being set up is dropped, so only the drag is checked.
    log.clear();

    const auto area = host.boundsOf("test-slider");
    // A drag of 60 units to the left in 6 steps. It must reach the host as exactly one begin and
    // one end for the "out" parameter, with only value changes between them.
    host.drag(area.getCentre(), area.getCentre().translated(-60.0f, 0.0f), 6);

    const auto entries = log.entries();
    ASSERT_GE(entries.size(), 3u) << log.text();
    EXPECT_EQ(entries.front().toString(), "begin OUT");
    EXPECT_EQ(entries.back().toString(), "end OUT");
    for (size_t i = 1; i + 1 < entries.size(); ++i)
        EXPECT_EQ(entries[i].kind, vf::harness::HostLogEntry::Kind::value) << log.text();
    // The raw value of "out" must end up below 0.
    EXPECT_LT(processor.parameters.getRawParameterValue("out")->load(), 0.0f);
}

TEST(UiTestHost, AComboBoxAndAContextMenuAreChosenFromByTheirItems)
{
    UiTestHost host;
    struct MenuPanel : juce::Component
    {
        MenuPanel()
        {
            box.setComponentID("test-box");
            box.addItemList({"60 %", "100 %", "125 %"}, 1);
            box.setSelectedId(2, juce::dontSendNotification);
            addAndMakeVisible(box);
            box.setBounds(20, 20, 160, 30);
            setSize(300, 300);
        }
        void mouseDown(const juce::MouseEvent& e) override
        {
            // Only a popup-menu click opens the context menu. Other presses pass by.
            if (!e.mods.isPopupMenu())
                return;
            juce::PopupMenu menu;
            menu.addItem(1, "Copy");
            menu.addItem(2, "Paste");
            // The menu is asynchronous, and the chosen item id arrives later through the callback.
            menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(
                                   juce::Rectangle<int>(e.getScreenX(), e.getScreenY(), 1, 1)),
                               [this](int result) { chosen.add(result); });
        }
        juce::ComboBox box;
        juce::Array<int> chosen;
    };
    auto& panel = host.show(std::make_unique<MenuPanel>(), 1.25f);
    int changes = 0;
    panel.box.onChange = [&] { ++changes; };

    host.click("test-box");
    // menuItems lists the open menu's entries in their order.
    EXPECT_EQ(host.menuItems(), juce::StringArray({"60 %", "100 %", "125 %"}));
    ASSERT_TRUE(host.chooseMenuItem("125 %"));
    // The change may arrive after the choice returns, so the test pumps until it does.
    EXPECT_TRUE(host.pumpUntil([&] { return changes > 0; }));
    EXPECT_EQ(panel.box.getSelectedId(), 3);
    EXPECT_EQ(changes, 1);

    host.rightClick({150.0f, 200.0f});
    ASSERT_TRUE(host.chooseMenuItem("Paste"));
    EXPECT_TRUE(host.pumpUntil([&] { return !panel.chosen.isEmpty(); }));
    EXPECT_EQ(panel.chosen, juce::Array<int>({2}));
    // Choosing closed the menu, so looking for "Paste" again fails within 100.
    EXPECT_FALSE(host.chooseMenuItem("Paste", 100)); // the menu has closed
}

TEST(UiTestHost, TheEditorOpensAtTheSavedScaleWithThePanelBehindIt)
{
    UiTestHost host;
    // The editor is the 1280 x 844 panel scaled: 1280 * 0.7 = 896 and 844 * 0.7 = 590.8, which
    // rounds to 591. 1280 * 1.25 = 1600 and 844 * 1.25 = 1055.
    for (const auto& [scale, width, height] : {std::tuple{0.7f, 896, 591}, std::tuple{1.25f, 1600, 1055}})
    {
        auto& editor = host.showEditor(scale);
        EXPECT_EQ(editor.getWidth(), width);
        EXPECT_EQ(editor.getHeight(), height);
        EXPECT_EQ(host.window().getWidth(), width);
        EXPECT_FLOAT_EQ(host.scale(), scale);
        ASSERT_NE(host.panel(), nullptr);
        EXPECT_EQ(host.panel()->getWidth(), 1280);
        // The panel's far corner lands on the window's.
        const auto corner = host.toWindow({1280.0f, 844.0f});
        EXPECT_NEAR(corner.x, 1280.0f * scale, 0.01f);
        EXPECT_NEAR(corner.y, 844.0f * scale, 0.01f);
        host.savePng("host", "editor");
    }
}

TEST(UiTestHost, TheInterfaceLanguageIsTheOneTheTestRunAskedFor)
{
    // The test command runs the UI programs once with LANGUAGE=en and once with LANGUAGE=ja.
    const auto language = vf::platform::getEnvironmentVariable("LANGUAGE");
    // With LANGUAGE unset or set to anything else, the test checks nothing.
    if (language == "en" || language == "ja")
    {
        EXPECT_EQ(useEnglish(), language == "en");
    }
}
} // namespace vf::test
