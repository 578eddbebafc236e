#include "ui/kit/ModDestinationMenu.h"

#include "fx/FxUnits.h"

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

/** The menu's sections in order; each unit with a section of its own in the header has one here
    too, after VIREN. */
const juce::StringArray& sectionOrder()
{
    static const juce::StringArray order = []
    {
        juce::StringArray titles{"OSC A", "OSC B", "OSC C", "SUB / NOISE", "FILTER", "ENV", "LFO", "RANDOM", "VIREN"};
        for (const auto* unit : vf::synth::fxUnits)
            if (unit->headerSection)
                titles.add(unit->name);
        titles.addArray(juce::StringArray{"FX", "PLAY", "OUTPUT", "OTHER"});
        return titles;
    }();
    return order;
}

/** An effect destination's section and sub-menu: its unit's own section when it has one in the
    header, else the unit's group of the FX section. */
std::pair<juce::String, juce::String> effectPlace(const juce::String& id)
{
    const auto* unit = vf::synth::fxUnitOfId(id.toStdString());
    if (unit == nullptr)
        return {"FX", "FX"};
    if (unit->headerSection)
        return {unit->name, {}};
    return {"FX", unit->name};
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
    // The first rule that applies wins.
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
    if (id.startsWith("fx_"))
        return effectPlace(id);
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
    for (const auto& title : sectionOrder())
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
