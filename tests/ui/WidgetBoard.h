#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace vf::test
{
/** A plain board for widget tests: a flat known background, children placed by hand and owned,
    and optional mouse handlers (for owners that route their mouse to a helper). */
class WidgetBoard : public juce::Component
{
public:
    static inline const juce::Colour background{0xff101820};

    WidgetBoard(int w, int h)
    {
        setOpaque(true);
        setSize(w, h);
    }

    template <class C>
    C& place(std::unique_ptr<C> child, juce::Rectangle<int> bounds, const juce::String& id = {})
    {
        auto& c = *child;
        c.setBounds(bounds);
        if (id.isNotEmpty())
            c.setComponentID(id);
        addAndMakeVisible(c);
        owned.push_back(std::unique_ptr<juce::Component>(child.release()));
        return c;
    }

    /** Removes and deletes a child placed here. */
    void destroy(juce::Component& child)
    {
        for (auto it = owned.begin(); it != owned.end(); ++it)
            if (it->get() == &child)
            {
                owned.erase(it);
                return;
            }
    }

    std::function<void(juce::Graphics&)> onPaintOver;
    std::function<void(const juce::MouseEvent&)> onMouseDown, onMouseMove;

    void paint(juce::Graphics& g) override { g.fillAll(background); }
    void paintOverChildren(juce::Graphics& g) override
    {
        if (onPaintOver)
            onPaintOver(g);
    }
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (onMouseDown)
            onMouseDown(e);
    }
    void mouseMove(const juce::MouseEvent& e) override
    {
        if (onMouseMove)
            onMouseMove(e);
    }

private:
    std::vector<std::unique_ptr<juce::Component>> owned;
};

/** Runs the message loop until the counted component has gone 100 ms without a paint (the new
    window's own expose and focus paints are over), then zeroes the counter. */
template <class Host, class Counter>
void settle(Host& host, Counter& paints)
{
    for (int i = 0; i < 30; ++i)
    {
        paints.reset();
        host.pump(100);
        if (paints.count() == 0)
            break;
    }
    paints.reset();
}

/** The paints a change causes: waits for the first (up to 300 ms), then a little longer for any
    further one. */
template <class Host, class Counter>
int paintsFor(Host& host, Counter& paints, const std::function<void()>& change)
{
    paints.reset();
    change();
    host.pumpUntil([&] { return paints.count() > 0; }, 300);
    host.pump(50);
    return paints.count();
}

/** Each colour channel within a tolerance. */
inline bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
        && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}
} // namespace vf::test
