/*
 * Keeps the editor's scale in one small text file shared by all instances, and snaps every stored
 * or requested value to the allowed list. Loading prefers a positive saved value. Without one, it
 * takes the largest allowed scale whose window fits the main display's user area at host factor 1,
 * or 1.0 when no main display is known. The ...From and ...To variants hold these rules for any
 * given file and area.
 */
#include "ui/kit/UiScaleSettings.h"

#include "platform/SpecialFolders.h"

#include <cmath>

UiScaleSettings& UiScaleSettings::instance()
{
    static UiScaleSettings settings;
    return settings;
}

juce::File UiScaleSettings::getSettingsFile() const
{
    const auto base = vf::platform::roamingAppDataFolder();
    // When there is no folder location, the result is an empty File, and saveScaleTo then writes
    // nothing.
    if (base == juce::File())
        return {};
    return base.getChildFile(folderName).getChildFile("ui.settings");
}

float UiScaleSettings::nearestScale(float value) const
{
    // The pick changes only on a strictly smaller distance: 1.1 picks 1.0 (0.1 away) over 1.25
    // (0.15 away).
    float pick = allowedScales.back();
    for (const float scale : allowedScales)
        if (std::abs(scale - value) < std::abs(pick - value))
            pick = scale;
    return pick;
}

int UiScaleSettings::scaleMenuId(float value) const
{
    const float nearest = nearestScale(value);
    // Ids are 1-based positions in the list: 0.6 gives 1 and 1.5 gives 7.
    for (size_t i = 0; i < allowedScales.size(); ++i)
        if (allowedScales[i] == nearest)
            return (int) i + 1;
    return (int) allowedScales.size();
}

void UiScaleSettings::saveScale(float value) const
{
    saveScaleTo(getSettingsFile(), value);
}

void UiScaleSettings::saveScaleTo(const juce::File& settingsFile, float value) const
{
    if (settingsFile == juce::File())
        return;
    settingsFile.getParentDirectory().createDirectory();
    settingsFile.replaceWithText(juce::String(nearestScale(value), 2), false, false, "\r\n");
}

float UiScaleSettings::loadScale() const
{
    std::optional<juce::Rectangle<int>> area;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    return loadScaleFrom(getSettingsFile(), area);
}

float UiScaleSettings::loadScaleFrom(const juce::File& settingsFile,
                                     std::optional<juce::Rectangle<int>> mainUserArea) const
{
    if (settingsFile != juce::File() && settingsFile.existsAsFile())
    {
        const double stored = settingsFile.loadFileAsString().trim().getDoubleValue();
        // An empty or non-numeric file reads as 0; that value and any negative one fall through to
        // the display rule.
        if (stored > 0.0)
            return nearestScale((float) stored);
    }

    if (!mainUserArea.has_value())
        return nearestScale(1.0f);

    // With a 1920×1080 user area, 1.5 needs 1266 + 60 = 1326 px of height and 1.25 needs 1115, so
    // both are too tall and 1.0 (1280 wide, 904 tall) is chosen.
    return largestFittingScale(allowedScales.back(), 1.0f, *mainUserArea);
}

bool UiScaleSettings::fits(float s, float hostFactor, juce::Rectangle<int> userArea) const
{
    return (float) baseWidth * s * hostFactor <= (float) userArea.getWidth() &&
           (float) baseHeight * s * hostFactor + (float) extraHeight <= (float) userArea.getHeight();
}

float UiScaleSettings::largestFittingScale(float limit, float hostFactor, juce::Rectangle<int> userArea) const
{
    for (auto it = allowedScales.rbegin(); it != allowedScales.rend(); ++it)
        if (*it <= limit && fits(*it, hostFactor, userArea))
            return *it;
    return allowedScales.front();
}
