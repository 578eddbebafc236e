#pragma once

// UiTestHost: a component or the whole editor in a real top-level window on the X display
// ($DISPLAY, an Xvfb with a window manager; the window itself has no frame, so that the manager
// never moves it under an open pop-up menu), a real VirenFluxProcessor behind it, and real input
// sent through the window's ComponentPeer on the message thread, so that JUCE's own hit testing,
// enter/exit, drag and double-click logic run as they do for a user.
//
//   vf::test::UiTestHost host;                        // fresh HOME, JUCE initialised
//   auto& knob = host.show(std::make_unique<MyKnob>(host.processor().parameters), 1.25f);
//   host.click("osca-level");                         // a component id, anywhere in the window
//   host.drag({100, 200}, {100, 140});                // panel coordinates (unscaled)
//   host.wheel("osca-level", -1.0f);
//   host.key(juce::KeyPress(juce::KeyPress::returnKey));
//   vf::test::PaintCounter paints(knob);
//   host.pump(100);                                   // run the message loop (timers, repaints)
//   EXPECT_EQ(host.colourAt({10, 10}), juce::Colour(0xff101218));
//   host.savePng("kit", "knob");                      // build/ui-shots/kit/knob-s125.png
//   vf::harness::HostLog log(host.processor());       // values and gestures a host would hear
//
//   host.showEditor(0.8f);                            // the processor's own editor at a UI scale
//                                                     // (written to ui.settings first); panel
//                                                     // coordinates are then the editor panel's
//
// Panel coordinates are the shown component's own (for the editor: the main panel's, at its base
// size 1280 x 844); the host maps them through the scale to the window. Every input helper
// delivers its events synchronously, then runs the message loop briefly. Separate clicks are
// never merged into a double click: the host's event clock keeps them apart.
// The live X pointer is parked in the screen's far corner and does not follow the events: code
// that polls the live pointer (Component::getMouseXYRelative) sees it there. Pop-up menus, which
// follow the live pointer, are driven through menuItems and chooseMenuItem. Saved pictures get "-ja" in their name when the interface language is Japanese.
// Message thread only (the test's own thread, which owns JUCE's message manager).

#include "core/VirenFluxProcessor.h"
#include "support/TestEnvironment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace vf::test
{
/** A component id where the input helpers take one (a text in place of a point). */
struct ComponentId
{
    ComponentId(const char* text) : id(juce::CharPointer_UTF8(text)) {}
    ComponentId(const juce::String& text) : id(text) {}
    juce::String id;
};

class PaintCounter;

class UiTestHost
{
public:
    UiTestHost();
    ~UiTestHost();

    /** The real processor (built on first use, in the host's temporary HOME). */
    VirenFluxProcessor& processor();

    /** Shows the component in the window at the given scale: its own bounds (size) are kept in
        panel coordinates and the window is sized to the scaled size. Replaces what was shown. */
    template <class C>
    C& show(std::unique_ptr<C> component, float scale = 1.0f)
    {
        auto& c = *component;
        showComponent(std::unique_ptr<juce::Component>(component.release()), scale);
        return c;
    }

    /** Writes the scale to ui.settings and shows the processor's editor (it applies the scale
        itself); panel coordinates are then its first child's (the main panel). */
    juce::AudioProcessorEditor& showEditor(float scale = 1.0f);

    /** Takes the shown component or editor down (destroying it). */
    void clear();

    juce::Component& window() noexcept;
    /** The component whose coordinates the helpers take (the shown component, or the editor's
        panel); null when nothing is shown. */
    juce::Component* panel() const noexcept { return panelComponent; }
    float scale() const noexcept { return shownScale; }

    /** The first component with this id (getComponentID) anywhere in the window. */
    juce::Component* find(const juce::String& id) const;
    template <class T>
    T* find(const juce::String& id) const
    {
        return dynamic_cast<T*>(find(id));
    }
    /** Its bounds and centre in panel coordinates; a test failure and empty when not found. */
    juce::Rectangle<float> boundsOf(const juce::String& id) const;
    juce::Point<float> centreOf(const juce::String& id) const;
    juce::Rectangle<float> boundsOf(const juce::Component& component) const;

    /** Panel coordinates to the window's (the peer's) coordinates, and back. */
    juce::Point<float> toWindow(juce::Point<float> panelPoint) const;
    juce::Point<float> toPanel(juce::Point<float> windowPoint) const;

    //==============================================================================
    // Real input, at panel coordinates or at the centre of a component given by id.
    // Modifiers are keyboard modifiers (shift, ctrl, alt); the buttons are added by the helpers.
    void move(juce::Point<float> p, juce::ModifierKeys mods = {});
    void click(juce::Point<float> p, juce::ModifierKeys mods = {});
    void doubleClick(juce::Point<float> p, juce::ModifierKeys mods = {});
    void rightClick(juce::Point<float> p, juce::ModifierKeys mods = {});
    /** Press at from, steps moves along the straight line, release at to. */
    void drag(juce::Point<float> from, juce::Point<float> to, int steps = 8, juce::ModifierKeys mods = {});
    void wheel(juce::Point<float> p, float deltaY, float deltaX = 0.0f, juce::ModifierKeys mods = {});

    void move(const ComponentId& c, juce::ModifierKeys mods = {}) { move(centreOf(c.id), mods); }
    void click(const ComponentId& c, juce::ModifierKeys mods = {}) { click(centreOf(c.id), mods); }
    void doubleClick(const ComponentId& c, juce::ModifierKeys mods = {}) { doubleClick(centreOf(c.id), mods); }
    void rightClick(const ComponentId& c, juce::ModifierKeys mods = {}) { rightClick(centreOf(c.id), mods); }
    void wheel(const ComponentId& c, float deltaY, float deltaX = 0.0f, juce::ModifierKeys mods = {})
    {
        wheel(centreOf(c.id), deltaY, deltaX, mods);
    }
    /** One notch of a mouse wheel on X11, in JUCE's wheel units. */
    static constexpr float wheelNotch = 50.0f / 256.0f;

    /** The steps of a gesture one by one (a drag that checks something before it ends).
        button is juce::ModifierKeys::leftButtonModifier or rightButtonModifier. */
    void press(juce::Point<float> p, juce::ModifierKeys mods = {},
               int button = juce::ModifierKeys::leftButtonModifier);
    void dragTo(juce::Point<float> p);
    void release(juce::Point<float> p);

    /** The items of the pop-up menu that is open now (a combo box's list, a context menu), by
        their texts; empty when none opens within timeoutMs. */
    juce::StringArray menuItems(int timeoutMs = 1000);
    /** Clicks the item of the open pop-up menu with this text, as a user does: the pointer goes to
        the item (the menu follows the live pointer, so it is moved there for this and parked again
        after), then a press and release through the menu window's peer. False when no open menu
        has that item. */
    bool chooseMenuItem(const juce::String& text, int timeoutMs = 1000);

    /** A key press to the focused component (or the window). */
    bool key(const juce::KeyPress& keyPress);
    bool key(int keyCode, juce::ModifierKeys mods = {}) { return key(juce::KeyPress(keyCode, mods, 0)); }
    /** One key press per character. */
    void type(const juce::String& text);

    //==============================================================================
    /** Runs the message loop (timers, asynchronous calls, repaints) for about ms milliseconds. */
    void pump(int ms = 20);
    /** Runs it until the condition holds or timeoutMs passed; the condition's last answer. */
    bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 2000);

    /** Runs it until the counter has stayed unchanged for quietMs (the window manager and the X
        server may ask for repaints of their own after a window appears); false after timeoutMs. */
    bool settle(const PaintCounter& counter, int quietMs = 150, int timeoutMs = 3000);

    /** Renders blocks of silence-plus-MIDI through the processor on this thread, under its callback
        lock as a host would, so that the editor sees levels and voices. */
    void renderBlocks(int blocks, const juce::MidiBuffer& midiForFirstBlock = {}, int blockSize = 512);

    //==============================================================================
    /** The window as rendered (its whole content, at window pixels). */
    juce::Image snapshot();
    /** The window as the X server shows it: what was painted to the screen so far (JUCE's pending
        repaints drawn first), unlike snapshot, which paints everything afresh. Shows whether a
        change was repainted, at window pixels. */
    juce::Image screenImage();
    /** The colour at panel coordinates, in a fresh snapshot or a given one. */
    juce::Colour colourAt(juce::Point<float> panelPoint);
    juce::Colour colourAt(const juce::Image& shot, juce::Point<float> panelPoint) const;
    /** Saves the window as build/ui-shots/<sub>/<name>-s<scale in %>[-ja].png; returns the file. */
    juce::File savePng(const juce::String& sub, const juce::String& name);

    /** The folder the pictures go to. */
    static juce::File shotsFolder();

private:
    class Window;

    void showComponent(std::unique_ptr<juce::Component> component, float scale);
    juce::ComponentPeer& peer();
    void takeFocus();
    juce::int64 nextEventTime(bool freshPress);
    void sendMouse(juce::Point<float> panelPoint, juce::ModifierKeys mods, bool freshPress);
    void sendMouseTo(juce::ComponentPeer& target, juce::Point<float> peerPoint, juce::ModifierKeys mods, bool freshPress);
    juce::Component* openMenu(int timeoutMs);

    ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;
    std::unique_ptr<VirenFluxProcessor> proc;
    std::unique_ptr<Window> win;
    juce::Component* panelComponent = nullptr;
    float shownScale = 1.0f;

    juce::ModifierKeys heldMods;     // keyboard modifiers of the gesture in progress
    int heldButtons = 0;             // mouse buttons held now
    juce::int64 lastEventTime = 0;   // the host's event clock, in ms
    juce::int64 lastPressTime = 0;
    juce::Point<float> lastPoint;    // panel coordinates of the last mouse event
};

/** Counts how often a component (with its children) is painted, through a pass-through image
    effect installed for the counter's life; any effect the component had is restored after.
    Installing it repaints the component once (pump, then reset); snapshots count as paints. The
    X server may ask for a paint of its own now and then: assert no paints while idle, or at least
    one after a change, rather than exact counts. */
class PaintCounter : private juce::ImageEffectFilter
{
public:
    explicit PaintCounter(juce::Component& component);
    ~PaintCounter() override;

    int count() const noexcept { return paints; }
    void reset() noexcept { paints = 0; }

private:
    void applyEffect(juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;

    juce::Component::SafePointer<juce::Component> target;
    juce::ImageEffectFilter* previous = nullptr;
    int paints = 0;
};
} // namespace vf::test
