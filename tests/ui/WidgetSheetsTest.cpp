// Review sheets of the kit's widgets at every UI scale, saved under build/ui-shots/widgets/ for a
// person to look at. They are pictures, not goldens: the test checks only that each was written
// at the scaled size.

#include "support/UiTestHost.h"
#include "ui/WidgetBoard.h"
#include "ui/kit/EditionBadgeRegistry.h"
#include "ui/kit/HeaderLink.h"
#include "ui/kit/InfoBar.h"
#include "ui/kit/LampToggle.h"
#include "ui/kit/MacroTrailView.h"
#include "ui/kit/NeonMeter.h"
#include "ui/kit/OmbrivaleHardwareKnob.h"
#include "ui/kit/OmbrivaleLedButton.h"
#include "ui/kit/OmbrivaleSelectButton.h"
#include "ui/kit/OmbrivaleTheme.h"
#include "ui/kit/UiScaleSettings.h"

#include <gtest/gtest.h>

using vf::test::WidgetBoard;

namespace
{
// Builds the knob sheet. The top row has one knob for each first constructor argument from 0 to 6,
// the second row mixes flags, units and ranges, and the third row shrinks the size from 60 down to
// 30 px. The board owns every knob and is returned with them.
std::unique_ptr<WidgetBoard> knobSheet()
{
    auto board = std::make_unique<WidgetBoard>(760, 300);
    // Places a knob, sets its range and then its value, and returns it so that a caller can chain
    // one more setter, as the disabled knob does.
    const auto knob = [&](int accent, int unit, int flags, juce::Rectangle<int> b, double lo, double hi, double v) -> OmbrivaleHardwareKnob& {
        auto& k = board->place(std::make_unique<OmbrivaleHardwareKnob>(accent, unit, flags), b);
        k.setRange(lo, hi);
        k.setValue(v);
        return k;
    };
    // Each knob sits 105 px right of the last (x from 10 to 640), and its value rises by 12 from
    // 15: kind 0 reads 15 and kind 6 reads 87 on its 0 to 100 range.
    for (int kind = 0; kind < 7; ++kind)
        knob(kind, 0, 0, {10 + kind * 105, 10, 90, 90}, 0.0, 100.0, 15.0 + kind * 12.0);

    using K = OmbrivaleHardwareKnob;
    // The second row tries the segmented and bezel flags alone and together, bipolar ranges either
    // side of zero, and a disabled knob.
    knob(1, 1, K::segmentedFlag, {10, 110, 90, 90}, 0.0, 2000.0, 1250.0);
    knob(2, 3, K::bezelFlag, {115, 110, 90, 90}, -24.0, 6.0, 2.3);
    knob(4, 2, K::segmentedFlag | K::bezelFlag, {220, 110, 90, 90}, 0.0, 100.0, 64.0);
    knob(0, 8, 0, {325, 110, 90, 90}, -100.0, 100.0, -50.0);                 // bipolar
    knob(5, 8, K::segmentedFlag, {430, 110, 90, 90}, -100.0, 100.0, 35.0);    // bipolar, segmented
    knob(3, 0, 0, {535, 110, 90, 90}, 0.0, 100.0, 40.0).setEnabled(false);    // disabled
    knob(0, 6, K::bezelFlag, {640, 110, 90, 90}, 0.0, 8.0, 7.0);
    // The third row keeps the knob square while its side drops from 60 to 48, 32 and 30 px.
    knob(1, 4, 0, {10, 210, 60, 60}, 20.0, 20000.0, 440.0);
    knob(2, 5, 0, {80, 210, 48, 48}, 0.0, 1.0, 0.5);
    knob(4, 7, K::segmentedFlag, {140, 210, 32, 32}, 0.0, 50.0, 20.0);
    knob(0, 0, 0, {180, 210, 30, 30}, 0.0, 1.0, 0.5); // too small: nothing
    return board;
}

// Builds the button sheet: select buttons in the row at y 10, LED buttons in the row at y 55, and
// three lamps at y 100.
std::unique_ptr<WidgetBoard> buttonSheet()
{
    auto board = std::make_unique<WidgetBoard>(560, 150);
    // Returns a pointer rather than a reference, so a call can chain a setter with -> as the RESET
    // and MPE buttons do.
    const auto select = [&](const char* text, bool selected, bool enabled, juce::Rectangle<int> b) {
        auto& s = board->place(std::make_unique<OmbrivaleSelectButton>(text, text, ""), b);
        s.setSelected(selected);
        s.setEnabled(enabled);
        return &s;
    };
    // The first four cover the selected and enabled pairs: neither, selected, selected but
    // disabled, and disabled only.
    select("LP", false, true, {10, 10, 100, 28});
    select("HP", true, true, {120, 10, 100, 28});
    select("BP", true, false, {230, 10, 100, 28});
    select("NOTCH", false, false, {340, 10, 100, 28});
    select("RESET", true, true, {450, 10, 100, 28})->setAccentColour(juce::Colour(0xfff5a623));

    const auto led = [&](const char* text, bool on, bool enabled, juce::Rectangle<int> b) {
        auto& l = board->place(std::make_unique<OmbrivaleLedButton>(text, text, ""), b);
        // dontSendNotification sets the state without notifying the button's listeners.
        l.setToggleState(on, juce::dontSendNotification);
        l.setEnabled(enabled);
        return &l;
    };
    led("VIREN ON", true, true, {10, 55, 100, 28});
    led("DELAY", false, true, {120, 55, 100, 28});
    led("SYNC", true, false, {230, 55, 100, 28});
    led("MPE", true, true, {340, 55, 100, 28})->setLedColour(juce::Colour(0xffa78bfa));

    // Three lamps: one on in its default colour, one left off, and one on in cyan.
    auto& lampOn = board->place(std::make_unique<vf::ui::LampToggle>(), {10, 100, 20, 20});
    lampOn.setToggleState(true, juce::dontSendNotification);
    board->place(std::make_unique<vf::ui::LampToggle>(), {40, 100, 20, 20});
    auto& cyan = board->place(std::make_unique<vf::ui::LampToggle>(), {70, 100, 20, 20});
    cyan.lampColour = OmbrivaleTheme::cyan;
    cyan.setToggleState(true, juce::dontSendNotification);
    return board;
}

/** Meters, trails, links, a badge and the information line on one board. */
class DisplaySheet : public WidgetBoard
{
public:
    // The base is constructed first, so the registry can take a reference to the finished board.
    DisplaySheet() : WidgetBoard(600, 260), badges(*this)
    {
        using ombrivale::hardware::NeonMeter;
        const float values[] = {-30.0f, -6.0f, 3.0f, -60.0f};
        for (int i = 0; i < 4; ++i)
        {
            // The fourth meter (i == 3) gets true as its first argument. Each meter is 20 x 160 px
            // and starts 26 px right of the last.
            auto& m = place(std::make_unique<NeonMeter>(i == 3, -60.0f, 0.0f, OmbrivaleTheme::azure, OmbrivaleTheme::cyan),
                            {10 + i * 26, 10, 20, 160});
            // Only the first meter has peak hold. It is set to -3 before its final -30, so the
            // held peak sits above the current level.
            m.setPeakHold(i == 0, 1.5f, 12.0f);
            if (i == 0)
                m.setValue(-3.0f);
            m.setValue(i == 3 ? -20.0f : values[i]);
        }

        // Four trail points; the third, (0.3, 0.4), is passed again as the second argument.
        auto& trail = place(std::make_unique<vf::ui::MacroTrailView>(), {130, 10, 80, 80});
        trail.setTrail({{-0.8f, 0.1f}, {-0.2f, 0.7f}, {0.3f, 0.4f}, {0.9f, 0.95f}}, {0.3f, 0.4f}, true);
        place(std::make_unique<vf::ui::MacroTrailView>(), {220, 10, 80, 80}); // empty: "-"

        // Both links build the same URL from info. On this sheet only their text and layout are
        // drawn.
        const ProductLinkInfo info{"viren-flux", "1.0.0", {}};
        place(std::make_unique<ombrivale::hardware::HeaderLink>("manual", "Manual", [info] { return makeManualUrl(info, true); }),
              {320, 10, 80, 20});
        place(std::make_unique<ombrivale::hardware::HeaderLink>("feedback", "Feedback", [info] { return makeManualUrl(info, true); }),
              {400, 10, 60, 20}); // cut: the underline still spans the whole text

        // The badge is registered on this board and drawn by onPaintOver, which runs after the
        // children have painted, so it sits on top of them.
        badges.add(*this, {320, 50, 64, 18});
        onPaintOver = [this](juce::Graphics& g) { badges.paint(g); };

        // Only the idle text provider is set; the other providers stay empty.
        InfoBar::TextProviders texts;
        texts.idleText = [] { return juce::String("Hover a control for help"); };
        auto& bar = place(std::make_unique<InfoBar>(std::move(texts)), {130, 190, 460, 30});
        bar.setFont(OmbrivaleTheme::sans(13.5f));
        auto& narrow = place(std::make_unique<InfoBar>(InfoBar::TextProviders{}), {130, 225, 40, 24});
        narrow.setMessage("only the dot");
    }

    // The callback captures this and reads badges, and members are destroyed before the base.
    // Clearing it here stops any paint that reaches the base's paintOverChildren from calling into
    // a destroyed registry.
    ~DisplaySheet() override { onPaintOver = nullptr; }

    EditionBadgeRegistry badges;
};
} // namespace

// Pins NeonMeter's clock to 0 for the whole run. The saved clock is put back only after the host
// has been cleared.
TEST(WidgetSheets, EveryWidgetAtEveryScale)
{
    vf::test::UiTestHost host;
    OmbrivaleTheme::loadPanelTypefaces();
    ombrivale::hardware::NeonMeter::Clock saved = ombrivale::hardware::NeonMeter::clock();
    ombrivale::hardware::NeonMeter::clock() = [] { return 0.0; };

    struct Sheet
    {
        // Used as the file name of the saved picture.
        const char* name;
        std::function<std::unique_ptr<WidgetBoard>()> make;
    };
    const Sheet sheets[] = {
        {"knobs", knobSheet},
        {"buttons", buttonSheet},
        {"displays", [] { return std::unique_ptr<WidgetBoard>(new DisplaySheet()); }},
    };
    // Every allowed scale is paired with every sheet. Each board is shown at that scale, pumped
    // for 50 ms so it paints, and saved. The PNG must match the board size times the scale within
    // 1 px: the 760 x 300 knob sheet at 1.5 gives 1140 x 450.
    for (float scale : UiScaleSettings::instance().allowedScales)
        for (const auto& sheet : sheets)
        {
            auto& board = host.show(sheet.make(), scale);
            host.pump(50);
            const auto file = host.savePng("widgets", sheet.name);
            ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
            const auto image = juce::ImageFileFormat::loadFrom(file);
            EXPECT_NEAR(image.getWidth(), board.getWidth() * scale, 1.0) << sheet.name << " " << scale;
            EXPECT_NEAR(image.getHeight(), board.getHeight() * scale, 1.0) << sheet.name << " " << scale;
        }
    host.clear();
    ombrivale::hardware::NeonMeter::clock() = saved;
}
