#pragma once

#include "support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace vf::test
{
/** A test with JUCE's GUI support running; painters draw into images. */
class KitTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

/** An opaque image filled with one colour. */
inline juce::Image filledImage(int width, int height, juce::Colour background)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    g.fillAll(background);
    return image;
}

/** Paints into a new image of the given background. */
inline juce::Image render(int width, int height, juce::Colour background,
                          const std::function<void(juce::Graphics&)>& paint)
{
    auto image = filledImage(width, height, background);
    juce::Graphics g(image);
    paint(g);
    return image;
}

/** Whether two colours agree channel by channel (alpha included) within a tolerance. */
inline ::testing::AssertionResult coloursMatch(juce::Colour actual, juce::Colour expected, int tolerance)
{
    const auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    if (near(actual.getAlpha(), expected.getAlpha()) && near(actual.getRed(), expected.getRed()) &&
        near(actual.getGreen(), expected.getGreen()) && near(actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " where " << expected.toDisplayString(true)
                                         << " (+-" << tolerance << ") was expected";
}

/** The colour the renderer gives a flat fill of a colour over an opaque background. */
inline juce::Colour blended(juce::Colour background, juce::Colour fill)
{
    auto image = filledImage(1, 1, background);
    {
        juce::Graphics g(image);
        g.setColour(fill);
        g.fillRect(0, 0, 1, 1);
    }
    return image.getPixelAt(0, 0);
}

inline bool sameImages(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

/** The source tree (for tests that read the project's own texts). */
inline juce::File sourceRoot()
{
    return juce::File(juce::CharPointer_UTF8(VF_TEST_DATA_DIR)).getParentDirectory().getParentDirectory();
}
} // namespace vf::test
