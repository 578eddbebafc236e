#pragma once

// What the main panel's tests share: a record of what the host sees of parameter edits, plain
// value access, the panel shown in the processor's own editor, and a real pick in a choice box's
// popup menu.

#include "core/VirenFluxProcessor.h"
#include "support/UiTestHost.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/editor/VirenFluxPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace vf::test
{
/** Records the gestures and values the host would see, as "id begin", "id value", "id end". */
struct HostLog : juce::AudioProcessorParameter::Listener
{
    explicit HostLog(VirenFluxProcessor& p) : processor(p)
    {
        for (auto* param : processor.getParameters())
            param->addListener(this);
    }
    ~HostLog() override
    {
        for (auto* param : processor.getParameters())
            param->removeListener(this);
    }
    void parameterValueChanged(int index, float) override { events.push_back(idOf(index) + " value"); }
    void parameterGestureChanged(int index, bool starting) override
    {
        events.push_back(idOf(index) + (starting ? " begin" : " end"));
    }
    juce::String idOf(int index) const
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(processor.getParameters()[index]))
            return ranged->getParameterID();
        return {};
    }
    int count(const juce::String& event) const { return (int) std::count(events.begin(), events.end(), event); }
    /** The ids whose value changed, each once. */
    std::vector<juce::String> changedIds() const
    {
        std::vector<juce::String> ids;
        for (const auto& e : events)
            if (e.endsWith(" value") && std::find(ids.begin(), ids.end(), e.dropLastCharacters(6)) == ids.end())
                ids.push_back(e.dropLastCharacters(6));
        return ids;
    }

    VirenFluxProcessor& processor;
    std::vector<juce::String> events;
};

inline float rawValue(VirenFluxProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue(id)->load();
}

inline void setPlain(VirenFluxProcessor& p, const juce::String& id, float plain)
{
    auto* param = p.parameters.getParameter(id);
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

inline void collectIds(const juce::Component& c, std::map<juce::String, std::vector<const juce::Component*>>& ids)
{
    for (auto* child : c.getChildren())
    {
        if (child->getComponentID().isNotEmpty())
            ids[child->getComponentID()].push_back(child);
        collectIds(*child, ids);
    }
}

inline VirenFluxPanel& showPanel(UiTestHost& host, float scale = 1.0f)
{
    return dynamic_cast<VirenFluxEditor&>(host.showEditor(scale)).getPanel();
}

/** Opens the box's popup with a real click and clicks the row of the item index through the
    popup window's peer. JUCE closes a menu that sees no focused window, which on a bare X server
    can happen while the focus passes to the menu's window: the menu is then opened again. */
inline void pickComboItem(UiTestHost& host, const juce::String& boxId, int itemIndex)
{
    auto* box = host.find<juce::ComboBox>(boxId);
    ASSERT_NE(box, nullptr);
    const auto openPopup = [&]() -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent(i); c != &host.window() && c->isShowing())
                return c;
        return nullptr;
    };
    const int wantedId = box->getItemId(itemIndex);
    for (int attempt = 0; attempt < 6 && box->getSelectedId() != wantedId; ++attempt)
    {
        if (!box->isPopupActive())
            host.click(boxId);
        host.pumpUntil([&] { return box->isPopupActive() && openPopup() != nullptr; });
        host.pump(150);
        juce::Component::SafePointer<juce::Component> popup(openPopup());
        if (popup == nullptr || !box->isPopupActive())
            continue;
        std::vector<juce::Rectangle<int>> rows;
        for (auto* child : popup->getChildren())
            if (child->isVisible() && child->getHeight() > 0)
                rows.push_back(child->getBounds());
        std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.getY() < b.getY(); });
        if ((int) rows.size() <= itemIndex)
            continue;
        const auto target = rows[(size_t) itemIndex].getCentre().toFloat();
        const auto left = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        const auto time = juce::Time::currentTimeMillis();
        for (const auto& [mods, delay] : {std::pair{juce::ModifierKeys(), 0}, std::pair{left, 30}, std::pair{juce::ModifierKeys(), 80}})
        {
            if (popup == nullptr || popup->getPeer() == nullptr)
                break;
            juce::ModifierKeys::currentModifiers = mods;
            popup->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, target, mods, 0.0f, 0.0f,
                                               time + delay);
            host.pump(10);
        }
        juce::ModifierKeys::currentModifiers = {};
        host.pumpUntil([&] { return !box->isPopupActive(); });
    }
    EXPECT_EQ(box->getSelectedId(), wantedId) << boxId;
}
} // namespace vf::test
