#include "ui/kit/LampToggle.h"

namespace vf::ui
{
LampToggle::LampToggle() : juce::ToggleButton(juce::String())
{
    setWantsKeyboardFocus(false); // Return and Space belong to the field the user typed into
}

void LampToggle::paintButton(juce::Graphics& g, bool highlighted, bool /*down*/)
{
    const auto x = static_cast<float>((getWidth() - 10) / 2);
    const auto y = static_cast<float>((getHeight() - 10) / 2);

    g.setColour(getToggleState() ? lampColour : juce::Colour(0xff2a3038));
    g.fillEllipse(x, y, 10.0f, 10.0f);

    if (highlighted)
    {
        g.setColour(lampColour.withAlpha(static_cast<juce::uint8>(0x80)));
        g.drawEllipse(x - 2.0f + 0.5f, y - 2.0f + 0.5f, 13.0f, 13.0f, 1.0f);
    }
}
} // namespace vf::ui
