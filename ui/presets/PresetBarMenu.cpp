/*
 * Builds the preset bar's popup menu from the source, turns the chosen item id back into a
 * command, and runs the export and import choosers. buildPresetMenu lists factory presets (grouped
 * into submenus by group name), then user presets, then the file items, and records the named
 * groups in menuGroupNames so that handleMenuResult can map a delete id back to a group. The menu
 * and the choosers answer asynchronously, so each callback holds a SafePointer and does nothing
 * once the bar is gone. A refused export or import shows a failure notice in the LCD.
 */
#include "ui/presets/PresetBar.h"

#include "presets/PresetFileChooser.h"
#include "ui/kit/DrawableText.h"
#include "ui/kit/OmbrivaleTheme.h"

#include <algorithm>
#include <vector>

// The preset menu of the bar (factory groups, user presets, export and import) and its choosers.

namespace ombrivale
{
namespace
{
// Menu item ids; the ranges bound the menu to 1000 factory and 999 user presets.
constexpr int maxFactoryItems = 1000;
// Factory ids are index + 1 (1..1000) and user ids start here (1001..1999), so the two ranges
// never overlap: the third user preset gets 1003.
constexpr int firstUserId = 1001;
constexpr int maxUserItems = 999;
constexpr int exportId = 2001;
constexpr int importId = 2002;
// The nth named group of the last built menu (counting from 1) gets the delete id 3000 + n.
constexpr int firstGroupDeleteId = 3001;

// A factory group name with the source indices of its presets, in source order; an unnamed entry
// holds exactly one preset.
struct MenuGroup
{
    juce::String name;
    std::vector<int> indices;
};

// For example ("F", 7, "Pad") gives "F07  Pad"; numbers of three or more digits keep all their
// digits, and the name is cut to the drawable length.
juce::String itemLabel(const char* prefix, int number, const juce::String& name)
{
    return prefix + juce::String(number).paddedLeft('0', 2) + "  " + vf::ui::drawableText(name, vf::ui::maxDrawnNameChars);
}

using OmbrivaleTheme::azure;
} // namespace

// The id is the index plus one because a dismissed menu returns 0, which must not load preset 0.
juce::PopupMenu::Item PresetBar::makeFactoryItem(int index)
{
    juce::PopupMenu::Item item(itemLabel("F", index + 1, source->getPresetName(index)));
    item.itemID = index + 1;
    item.isTicked = index == source->getCurrentIndex();
    return item;
}

juce::PopupMenu PresetBar::buildPresetMenu()
{
    juce::PopupMenu menu;
    // Each submenu sets this look as well, since it is not inherited from the parent menu.
    menu.setLookAndFeel(&menuLook);

    const int nf = source->getNumFactoryPresets();
    const int cur = source->getCurrentIndex();

    // Named groups gather their presets wherever they occur; an unnamed preset stands alone.
    std::vector<MenuGroup> groups;
    // Presets past maxFactoryItems are not listed, which keeps every factory id within 1..1000.
    for (int i = 0; i < juce::jmin(nf, maxFactoryItems); ++i)
    {
        const auto g = source->getFactoryGroupName(i);
        // An empty name never matches, so each unnamed preset gets its own entry. For example,
        // group names A, "", A, B give the entries A {0, 2}, "" {1}, B {3}, in the order of their
        // first appearance.
        auto existing = std::find_if(groups.begin(), groups.end(),
                                     [&g](const MenuGroup& group) { return g.isNotEmpty() && group.name == g; });
        if (existing != groups.end())
            existing->indices.push_back(i);
        else
            groups.push_back({g, {i}});
    }

    // Rebuilt on every build so that the delete ids of this menu index the right names.
    menuGroupNames.clear();
    menu.addSectionHeader("FACTORY");
    for (const auto& group : groups)
    {
        if (group.name.isEmpty())
        {
            menu.addItem(makeFactoryItem(group.indices.front()));
            continue;
        }
        juce::PopupMenu sub;
        sub.setLookAndFeel(&menuLook);
        bool ticked = false;
        for (int i : group.indices)
        {
            sub.addItem(makeFactoryItem(i));
            // The submenu's own entry is ticked when it holds the current preset.
            ticked = ticked || i == cur;
        }
        menuGroupNames.add(group.name);
        if (source->canDeleteFactoryGroup(group.name))
        {
            sub.addSeparator();
            // size() is this group's 1-based position, so the third named group gets 3003. Groups
            // that cannot be deleted still take a slot above, which keeps the numbering in menu
            // order.
            sub.addItem(firstGroupDeleteId - 1 + menuGroupNames.size(), "Delete this pack...", true, false);
        }
        menu.addSubMenu(group.name, sub, true, nullptr, ticked);
    }

    // User presets follow the factory ones in the source's indexing: user n is index nf + n. If
    // the count is zero or negative, the USER section is left out.
    const int nu = juce::jmin(source->getNumPresets() - nf, maxUserItems);
    if (nu > 0)
    {
        menu.addSeparator();
        menu.addSectionHeader("USER");
        for (int n = 0; n < nu; ++n)
            menu.addItem(firstUserId + n, itemLabel("U", n + 1, source->getPresetName(nf + n)), true, nf + n == cur);
    }

    // Export appears only when the current preset can be exported; import appears whenever file
    // import and export are supported.
    if (source->supportsFileImportExport())
    {
        menu.addSeparator();
        if (source->canExportCurrent())
            menu.addItem(exportId, "Export current...", true, false);
        menu.addItem(importId, "Import...", true, false);
    }
    return menu;
}

void PresetBar::showPresetMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(&lcd)
                             .withMinimumWidth(lcd.getWidth())
                             .withStandardItemHeight(22);
    // The menu outlives this call, and the bar may be deleted before it answers.
    juce::Component::SafePointer<PresetBar> self(this);
    buildPresetMenu().showMenuAsync(options, [self](int result) {
        if (self != nullptr)
            self->handleMenuResult(result);
    });
}

void PresetBar::handleMenuResult(int r)
{
    // Zero (menu dismissed) and negative results do nothing.
    if (r < 1)
        return;
    // Continuing the numbering above, with nf factory presets, result 1005 loads index nf + 4. The
    // group case checks its bounds against the names of the last build.
    if (r <= maxFactoryItems)
        source->loadPreset(r - 1);
    else if (r >= firstUserId && r < firstUserId + maxUserItems)
        source->loadPreset(source->getNumFactoryPresets() + r - firstUserId);
    else if (r == exportId)
        exportWithChooser();
    else if (r == importId)
        importWithChooser();
    else if (r >= firstGroupDeleteId && r - firstGroupDeleteId < menuGroupNames.size())
        askDeleteGroup(menuGroupNames[r - firstGroupDeleteId]);
}

juce::File PresetBar::proposedExportFile()
{
    // The bank gives the chosen file the preset extension when it writes it.
    return proposedPresetExportFile(source->getCurrentPresetName(), {});
}

void PresetBar::exportWithChooser()
{
    juce::Component::SafePointer<PresetBar> self(this);
    launchPresetChooser(chooser, "Export preset", proposedExportFile(), source->getFileWildcard(), true,
                        [self](const juce::File& file) {
                            if (self != nullptr)
                                self->exportChosen(file);
                        });
}

void PresetBar::importWithChooser()
{
    juce::Component::SafePointer<PresetBar> self(this);
    // The import chooser starts in the export folder rather than at a proposed file.
    launchPresetChooser(chooser, "Import preset", presetExportFolder(), source->getFileWildcard(), false,
                        [self](const juce::File& file) {
                            if (self != nullptr)
                                self->importChosen(file);
                        });
}

void PresetBar::exportChosen(const juce::File& file)
{
    // The chooser hands back an empty File when it is cancelled.
    if (file == juce::File())
        return;
    if (!source->exportCurrentToFile(file))
        showFailure(PresetFailure::exportFile, source->getCurrentPresetName());
}

void PresetBar::importChosen(const juce::File& file)
{
    // Folders and missing paths are ignored without a notice. A successful import refreshes the
    // bar, and a refused one names the file in the LCD.
    if (!file.existsAsFile())
        return;
    if (source->importFromFile(file))
        refresh();
    else
        showFailure(PresetFailure::importFile, file.getFileName());
}

void PresetBar::MenuLook::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    // Fills the background and draws a 1 px azure frame around it.
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(azure.withAlpha(0.65f));
    g.drawRect(0, 0, width, height, 1);
}

void PresetBar::MenuLook::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& name)
{
    g.setColour(azure.withAlpha(0.12f));
    g.fillRect(area);
    g.setColour(azure);
    g.setFont(OmbrivaleTheme::sansBold(12.0f));
    // The text is inset by 8 px on each side, and its width is clamped at zero for very narrow
    // headers.
    g.drawText(name, area.getX() + 8, area.getY(), juce::jmax(area.getWidth() - 16, 0), area.getHeight(),
               juce::Justification::centredLeft, true);
}

juce::Font PresetBar::MenuLook::getPopupMenuFont()
{
    return juce::Font(13.0f);
}
} // namespace ombrivale
