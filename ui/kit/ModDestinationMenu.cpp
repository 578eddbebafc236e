#include "ui/kit/ModDestinationMenu.h"

#include <algorithm>
#include <vector>

namespace vf::ui
{
namespace
{
struct ModDestinationGroup
{
    juce::String title;
    juce::PopupMenu menu;
};

struct ModDestinationSection
{
    juce::String title;
    juce::PopupMenu menu;
    std::vector<ModDestinationGroup> groups;
};

const char* const sectionOrder[] = {"OSC A",  "OSC B", "OSC C",       "SUB / NOISE", "FILTER", "ENV",    "LFO",
                                    "RANDOM", "VIREN", "VIREN DELAY", "FX",          "PLAY",   "OUTPUT", "OTHER"};

juce::String effectGroup(const juce::String& id)
{
    static const std::pair<const char*, const char*> effects[] = {
        {"drive", "DRIVE"}, {"chorus", "CHORUS"}, {"flanger", "FLANGER"}, {"phaser", "PHASER"},
        {"eq", "EQ"},       {"comp", "COMP"},     {"filter", "FILTER"},   {"reverb", "REVERB"},
    };
    for (const auto& [key, title] : effects)
        if (id.startsWith("fx_" + juce::String(key) + "_"))
            return title;
    return "FX";
}

juce::String envelopeGroup(const juce::String& id)
{
    const juce::String rest = id.substring(3);
    const juce::String n = rest.containsChar('_') ? rest.upToFirstOccurrenceOf("_", false, false) : rest;
    return n == "1" ? juce::String("ENV 1 (AMP)") : "ENV " + n;
}

/** The section title and sub-menu title (empty for none) under which a destination id is listed. */
std::pair<juce::String, juce::String> modDestinationPlace(const juce::String& id)
{
    // The first rule that applies wins, so "fx_delay_" is tested before "fx_".
    if (id.startsWith("osca_"))
        return {"OSC A", {}};
    if (id.startsWith("oscb_"))
        return {"OSC B", {}};
    if (id.startsWith("oscc_"))
        return {"OSC C", {}};
    if (id.startsWith("sub_") || id.startsWith("noise_"))
        return {"SUB / NOISE", {}};
    if (id.startsWith("flt"))
        return {"FILTER", {}};
    if (id.startsWith("env"))
        return {"ENV", envelopeGroup(id)};
    if (id.startsWith("lfo"))
        return {"LFO", {}};
    if (id.startsWith("rnd"))
        return {"RANDOM", {}};
    if (id.startsWith("viren_") || id == "space" || id == "unison_spread")
        return {"VIREN", {}};
    if (id.startsWith("fx_delay_"))
        return {"VIREN DELAY", {}};
    if (id.startsWith("fx_"))
        return {"FX", effectGroup(id)};
    if (id == "glide")
        return {"PLAY", {}};
    if (id == "out")
        return {"OUTPUT", {}};
    return {"OTHER", {}};
}
} // namespace

void buildModDestinationMenu(juce::ComboBox& box, const juce::StringArray& destinationIds,
                             juce::AudioProcessorValueTreeState& tree)
{
    std::vector<ModDestinationSection> sections;
    auto sectionNamed = [&](const juce::String& title) -> ModDestinationSection&
    {
        for (auto& s : sections)
            if (s.title == title)
                return s;
        sections.push_back({title, {}, {}});
        return sections.back();
    };

    for (int i = 0; i < destinationIds.size(); ++i)
    {
        const juce::String& id = destinationIds[i];
        const auto* parameter = tree.getParameter(id);
        const juce::String text = parameter != nullptr ? parameter->getName(64) : id;
        // Plain names, not a structured binding: lambdas may capture them in C++17.
        const auto place = modDestinationPlace(id);
        const auto& sectionTitle = std::get<0>(place);
        const auto& groupTitle = std::get<1>(place);

        auto& section = sectionNamed(sectionTitle);
        juce::PopupMenu* menu = &section.menu;
        if (groupTitle.isNotEmpty())
        {
            auto group = std::find_if(section.groups.begin(), section.groups.end(),
                                      [&](const ModDestinationGroup& g) { return g.title == groupTitle; });
            if (group == section.groups.end())
            {
                section.groups.push_back({groupTitle, {}});
                group = section.groups.end() - 1;
            }
            menu = &group->menu;
        }
        menu->addItem(i + 2, text);
    }

    auto* root = box.getRootMenu();
    for (const char* title : sectionOrder)
    {
        for (auto& section : sections)
        {
            if (section.title != title)
                continue;
            for (auto& group : section.groups)
                section.menu.addSubMenu(group.title, group.menu);
            root->addSubMenu(section.title, section.menu, true);
        }
    }
}
} // namespace vf::ui
