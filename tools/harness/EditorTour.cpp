/*
 * Clicks an open editor through its eight page tabs and then the preset LCD, saving a picture of
 * the window after each click. It also holds the fixed list of UI scales and writes the settings
 * file that selects one. After each click the message loop is pumped briefly so the page can
 * switch before the capture. The stops come back in click order, each marked with whether its
 * capture succeeded.
 */
#include "harness/EditorTour.h"

namespace vf::harness
{
namespace
{
// Indexed by tab position, left to right; tourEditor uses exactly these eight entries.
const char* const pageWords[] = {"osc", "filter", "env", "lfo", "mod", "fx", "play", "arp"};
// Panel coordinates: the first tab's centre (tabs are 100 wide, 104 apart) and the preset LCD.
const juce::Point<float> firstTab{78.0f, 570.0f}, presetLcd{950.0f, 22.0f};
} // namespace

const std::vector<TourScale>& tourScales()
{
    // Each width is 1280 times the stored scale (0.60 gives 768), and each height is 844 times the
    // scale, rounded (0.70 gives 590.8, stored as 591).
    static const std::vector<TourScale> scales{{"0.60", "s60", 768, 506},    {"0.70", "s70", 896, 591},
                                               {"0.80", "s80", 1024, 675},   {"0.90", "s90", 1152, 760},
                                               {"1.00", "s100", 1280, 844},  {"1.25", "s125", 1600, 1055},
                                               {"1.50", "s150", 1920, 1266}};
    return scales;
}

bool writeTourScale(const TourScale& scale)
{
    const auto file = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                          .getChildFile("VIREN FLUX")
                          .getChildFile("ui.settings");
    // The directory step also succeeds when the folder already exists; the file gets the bare
    // stored string, with no Unicode header and no line-ending conversion.
    return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText(scale.stored, false, false, nullptr);
}

std::vector<TourStop> tourEditor(EditorWindow& window, const juce::File& folder, const juce::String& tag,
                                 const juce::String& suffix)
{
    std::vector<TourStop> stops;
    auto shoot = [&](const juce::String& name)
    {
        TourStop stop;
        stop.name = name;
        stop.picture = folder.getChildFile(name + "-" + tag + suffix + ".png");
        stop.captured = window.capturePng(stop.picture);
        stops.push_back(stop);
    };
    for (int i = 0; i < 8; ++i)
    {
        // Tab i's centre lies 104·i to the right of the first, so tab 3 is at (390, 570) in panel
        // coordinates.
        window.click(firstTab.translated(104.0f * (float) i, 0.0f));
        pumpMessages(120);
        shoot(juce::String("page-") + pageWords[i]);
    }
    window.click(presetLcd);
    // This pump is longer than the tab pumps, so the browser has time to open before its picture
    // is taken.
    pumpMessages(200);
    shoot("browser");
    return stops;
}
} // namespace vf::harness
