#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

/** The editor's allowed scales, its base size and the one settings file that remembers the
    user's choice for every instance on the machine. Message thread only. */
class UiScaleSettings
{
public:
    static UiScaleSettings& instance();

    const juce::String folderName{"VIREN FLUX"};
    const std::vector<float> allowedScales{0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.25f, 1.5f};
    const int baseWidth = 1280;
    const int baseHeight = 844;
    const int extraHeight = 60; // the host window's frame, when testing whether the editor fits

    juce::File getSettingsFile() const;
    float nearestScale(float value) const;
    void saveScale(float value) const;
    float loadScale() const;
    int scaleMenuId(float value) const;

    /** The rule of loadScale with its inputs given: the settings file and the main display's user
        area (none when no display is marked main). */
    float loadScaleFrom(const juce::File& settingsFile, std::optional<juce::Rectangle<int>> mainUserArea) const;
    void saveScaleTo(const juce::File& settingsFile, float value) const;

    /** Whether the window at scale s, with the host's own factor on top, fits a display's user
        area (its height with room for the host window's frame). */
    bool fits(float s, float hostFactor, juce::Rectangle<int> userArea) const;
    /** The largest allowed scale up to limit whose window fits the user area at the host's
        factor; the smallest allowed scale when none does. */
    float largestFittingScale(float limit, float hostFactor, juce::Rectangle<int> userArea) const;

private:
    UiScaleSettings() = default;
};
