#include "KitViewHost.h"

#include "ui/kit/TableStepButton.h"

using vf::ui::TableStepButton;

namespace
{
// A 24 x 24 button: the face's centre, where the chevron sits, at about (12, 11.5).
constexpr int buttonSize = 24;

class TableStepButtonTest : public vf::test::KitViewHost
{
protected:
    TableStepButton& showButton(bool next)
    {
        auto& button = showView(std::make_unique<TableStepButton>(next ? "next table" : "previous table", next),
                                buttonSize, buttonSize);
        button.onClick = [this] { ++clicks; };
        return button;
    }

    /** The smallest channel distance of a pixel around the face's centre to a colour. */
    static int nearest(const juce::Image& shot, juce::Colour colour, juce::Point<int> centre)
    {
        int best = 1000;
        for (int y = centre.y - 5; y <= centre.y + 5; ++y)
            for (int x = centre.x - 4; x <= centre.x + 4; ++x)
            {
                const auto p = shot.getPixelAt(x, y);
                best = juce::jmin(best, juce::jmax(std::abs(p.getRed() - colour.getRed()),
                                                   std::abs(p.getGreen() - colour.getGreen()),
                                                   std::abs(p.getBlue() - colour.getBlue())));
            }
        return best;
    }

    /** Where the chevron's ink lies in the rows beside its tip, from the centre: right of it for
        next, left for previous. */
    static float tipSide(const juce::Image& shot, juce::Point<int> centre)
    {
        float sum = 0.0f, weight = 0.0f;
        for (int y = centre.y - 1; y <= centre.y; ++y)
            for (int x = centre.x - 4; x < centre.x + 4; ++x)
                if (const float w = juce::jmax(0.0f, shot.getPixelAt(x, y).getBrightness() - 0.45f); w > 0.0f)
                {
                    sum += w * ((float) x + 0.5f - (float) centre.x);
                    weight += w;
                }
        return weight > 0.0f ? sum / weight : 0.0f;
    }

    /** The state's chevron colour is there, nearer than the other states' colours. */
    static void expectChevron(const juce::Image& shot, juce::Colour colour, juce::Point<int> centre)
    {
        const juce::Colour states[] = {juce::Colour(0xffd4dae1), juce::Colour(0xfff0f0f0), juce::Colour(0xff378add)};
        const int own = nearest(shot, colour, centre);
        EXPECT_LE(own, 40) << colour.toDisplayString(false);
        for (const auto other : states)
        {
            if (other == colour)
                continue;
            EXPECT_LT(own, nearest(shot, other, centre))
                << colour.toDisplayString(false) << " against " << other.toDisplayString(false);
        }
    }

    int clicks = 0;
};

TEST_F(TableStepButtonTest, ChevronPointsItsWayAndColoursFollowTheMouse)
{
    const juce::Point<float> centre{12.0f, 12.0f};
    const juce::Point<int> face{12, 11}; // the face (0.5, 0.5, 23, 21)'s centre
    for (const bool next : {false, true})
    {
        SCOPED_TRACE(next ? "next" : "previous");
        showButton(next);

        auto shot = host.snapshot();
        expectChevron(shot, juce::Colour(0xffd4dae1), face);
        if (next)
            EXPECT_GT(tipSide(shot, face), 0.5f);
        else
            EXPECT_LT(tipSide(shot, face), -0.5f);

        host.move(centre);
        expectChevron(host.snapshot(), juce::Colour(0xfff0f0f0), face);

        host.press(centre);
        // Pressed, the face drops by a pixel.
        expectChevron(host.snapshot(), juce::Colour(0xff378add), face + juce::Point<int>(0, 1));
        host.release(centre);
        host.move({60.0f, 60.0f}); // off the button, which the next one then takes the place of
    }
    EXPECT_EQ(clicks, 2) << "each release over the button is one click for the owner";
}
} // namespace
