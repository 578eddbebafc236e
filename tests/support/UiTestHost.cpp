/*
 * Runs UI tests against a real X window. A frameless top-level window holds one component, usually
 * the processor's editor. Mouse, wheel and key input goes straight into the window's peer with
 * strictly rising timestamps, and the message loop is pumped after each step so that asynchronous
 * work happens. Points are given in the coordinates of the panel component, which showComponent
 * and showEditor set and clear resets. Gesture state (held button and modifiers, last point, last
 * press time) carries across calls, so a press stays open until release, the next press or clear.
 */
#include "support/UiTestHost.h"

#include "core/InterfaceLanguage.h"
#include "harness/EditorHost.h"
#include "platform/Environment.h"
#include "ui/editor/VirenFluxEditor.h"
#include "ui/kit/UiScaleSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vf::test
{
namespace
{
// The live X pointer waits here, outside any window the host opens (at most 1920 x 1266 at the
// screen's top left), so that the server never sends the window pointer events of its own.
constexpr int parkedPointerX = 2550, parkedPointerY = 1590;

juce::String scaleTag(float scale)
{
    return "s" + juce::String(juce::roundToInt(scale * 100.0f));
}
} // namespace

/** The top-level window: an opaque desktop component holding the shown component. */
class UiTestHost::Window : public juce::Component
{
public:
    Window()
    {
        setOpaque(true);
        setBounds(0, 0, 200, 200);
        // Outside the window manager's care (no frame): a managed frame moves a moment after
        // every raise or resize, and JUCE closes an open pop-up menu when a window's frame moves.
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    ~Window() override
    {
        content.reset();
        removeFromDesktop();
    }

    // An opaque component must paint all of its area; black fills whatever the content leaves
    // uncovered.
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }

    std::unique_ptr<juce::Component> content;
};

UiTestHost::UiTestHost()
{
    if (vf::platform::getEnvironmentVariable("DISPLAY").isEmpty())
        throw std::runtime_error("the UI test host needs an X display: run the tests through scripts/test, "
                                 "or start Xvfb with a window manager and set DISPLAY");

    // The pointer is parked before the window exists, so the window never opens under it.
    juce::Desktop::setMousePosition({parkedPointerX, parkedPointerY});
    win = std::make_unique<Window>();
    // Event times start from now and only rise from here on; see nextEventTime.
    lastEventTime = juce::Time::currentTimeMillis();
    takeFocus();
}

UiTestHost::~UiTestHost()
{
    // clear first ends any held gesture and tells the processor its editor is going. Then the
    // window goes, and the processor last, after the editor that refers to it.
    clear();
    win.reset();
    proc.reset();
}

VirenFluxProcessor& UiTestHost::processor()
{
    if (proc == nullptr)
    {
        // Made on first use with no inputs, two outputs, 48 kHz and 512-sample blocks, and
        // prepared as a host would before playing.
        proc = std::make_unique<VirenFluxProcessor>();
        proc->setPlayConfigDetails(0, 2, 48000.0, 512);
        proc->prepareToPlay(48000.0, 512);
    }
    return *proc;
}

juce::Component& UiTestHost::window() noexcept
{
    return *win;
}

juce::ComponentPeer& UiTestHost::peer()
{
    auto* p = win->getPeer();
    // Throws so that a test cannot inject events into a window that has no native peer.
    if (p == nullptr)
        throw std::runtime_error("the test window has no peer");
    return *p;
}

void UiTestHost::clear()
{
    // A button still held is released at the last point, so no gesture spans two shown components.
    if (heldButtons != 0)
        release(lastPoint);
    panelComponent = nullptr;
    if (win != nullptr && win->content != nullptr)
    {
        win->removeChildComponent(win->content.get());
        // A host tells the processor its editor is going before deleting it.
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*>(win->content.get()))
            editor->processor.editorBeingDeleted(editor);
        win->content.reset();
        pump(5);
    }
}

void UiTestHost::showComponent(std::unique_ptr<juce::Component> component, float scale)
{
    clear();
    win->content = std::move(component);
    auto& c = *win->content;
    // The size is read before the transform, and the window takes the scaled size: 1000 x 600 at
    // 1.5 becomes 1500 x 900.
    const auto size = c.getLocalBounds();
    c.setTopLeftPosition(0, 0);
    c.setTransform(scale == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale(scale));
    win->addAndMakeVisible(c);
    win->setSize(juce::roundToInt((float) size.getWidth() * scale), juce::roundToInt((float) size.getHeight() * scale));
    panelComponent = &c;
    shownScale = scale;
    takeFocus();
}

void UiTestHost::takeFocus()
{
    // The window must hold the X keyboard focus, as a user's window does: text fields take the
    // focus only then, and a pop-up menu closes at once while the application is not active.
    int tries = 0;
    pumpUntil(
        [&]
        {
            // Raises the window on the first try and on every fiftieth after it, not on each pump,
            // while waiting up to 3000 ms for focus and the foreground.
            if (tries++ % 50 == 0)
                win->toFront(true);
            return peer().isFocused() && juce::Process::isForegroundProcess();
        },
        3000);
    pump(20);
}

juce::AudioProcessorEditor& UiTestHost::showEditor(float scale)
{
    clear();
    // The scale is stored before the editor is made. The editor is then shown with no transform,
    // and shownScale is read back from it when it is a VirenFluxEditor.
    UiScaleSettings::instance().saveScale(scale);
    auto* editor = processor().createEditorIfNeeded();
    if (editor == nullptr)
        throw std::runtime_error("the processor made no editor");
    showComponent(std::unique_ptr<juce::Component>(editor), 1.0f);
    if (auto* vfEditor = dynamic_cast<VirenFluxEditor*>(editor))
        shownScale = vfEditor->getScale();
    if (editor->getNumChildComponents() > 0)
        panelComponent = editor->getChildComponent(0);
    return *editor;
}

//==============================================================================
juce::Component* UiTestHost::find(const juce::String& id) const
{
    // Searches depth-first from the window itself; the first component in child order whose ID
    // matches is returned.
    std::function<juce::Component*(juce::Component&)> search = [&](juce::Component& c) -> juce::Component*
    {
        if (c.getComponentID() == id)
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = search(*child))
                return found;
        return nullptr;
    };
    return win != nullptr ? search(*win) : nullptr;
}

juce::Rectangle<float> UiTestHost::boundsOf(const juce::Component& component) const
{
    if (panelComponent == nullptr)
        return {};
    return panelComponent->getLocalArea(&component, component.getLocalBounds().toFloat());
}

juce::Rectangle<float> UiTestHost::boundsOf(const juce::String& id) const
{
    auto* c = find(id);
    if (c == nullptr)
    {
        // A non-fatal failure: the test goes on with an empty rectangle and the report names the
        // missing ID.
        ADD_FAILURE() << "no component with id \"" << id << "\" in the window";
        return {};
    }
    return boundsOf(*c);
}

juce::Point<float> UiTestHost::centreOf(const juce::String& id) const
{
    return boundsOf(id).getCentre();
}

juce::Point<float> UiTestHost::toWindow(juce::Point<float> panelPoint) const
{
    // With no panel shown, points pass through unchanged in both directions.
    return panelComponent != nullptr ? win->getLocalPoint(panelComponent, panelPoint) : panelPoint;
}

juce::Point<float> UiTestHost::toPanel(juce::Point<float> windowPoint) const
{
    return panelComponent != nullptr ? panelComponent->getLocalPoint(win.get(), windowPoint) : windowPoint;
}

//==============================================================================
juce::int64 UiTestHost::nextEventTime(bool freshPress)
{
    // Times rise by at least 1 ms per event even when the clock has not moved. With a 400 ms
    // double-click timeout, a fresh press that follows a press at 1000 is stamped no earlier than
    // 1450.
    auto t = juce::jmax(lastEventTime + 1, juce::Time::currentTimeMillis());
    // A press that begins a new gesture must not pair with the previous one into a double click.
    if (freshPress)
        t = juce::jmax(t, lastPressTime + juce::MouseEvent::getDoubleClickTimeout() + 50);
    lastEventTime = t;
    return t;
}

void UiTestHost::sendMouseTo(juce::ComponentPeer& target, juce::Point<float> peerPoint, juce::ModifierKeys mods,
                             bool freshPress)
{
    // Read from JUCE's global modifiers before this event overwrites them, so it tells whether a
    // button was already down from an earlier event.
    const bool held = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    const bool pressing = mods.isAnyMouseButtonDown() && !held;
    // Inside a gesture the event clock runs on its own, a few milliseconds an event: JUCE takes a
    // press held over 300 ms for a long press, which a slow machine (a sanitizer build) must not
    // turn a click into.
    const auto time = held ? (lastEventTime += 5) : nextEventTime(freshPress && pressing);
    // Only the event that puts a button down records the press time that nextEventTime measures
    // from.
    if (pressing)
        lastPressTime = time;
    juce::ModifierKeys::currentModifiers = mods;
    target.handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, peerPoint, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void UiTestHost::sendMouse(juce::Point<float> panelPoint, juce::ModifierKeys mods, bool freshPress)
{
    // Kept so that clear and a later press can release at the point where the gesture stopped.
    lastPoint = panelPoint;
    sendMouseTo(peer(), toWindow(panelPoint), mods, freshPress);
}

void UiTestHost::move(juce::Point<float> p, juce::ModifierKeys mods)
{
    sendMouse(p, mods.withoutMouseButtons(), false);
    juce::ModifierKeys::currentModifiers = {};
    pump(2);
}

void UiTestHost::press(juce::Point<float> p, juce::ModifierKeys mods, int button)
{
    if (heldButtons != 0)
        release(lastPoint);
    heldMods = mods.withoutMouseButtons();
    // The pointer arrives before it presses, as a hand's does.
    sendMouse(p, heldMods, false);
    // The button is recorded before the press is sent, and only this second event counts as a
    // fresh press.
    heldButtons = button;
    sendMouse(p, heldMods.withFlags(button), true);
    // Held for a moment, as a hand holds it: what the press starts asynchronously (a combo box's
    // list) opens before the release, as it does for a user.
    pump(20);
}

void UiTestHost::dragTo(juce::Point<float> p)
{
    sendMouse(p, heldMods.withFlags(heldButtons), false);
    pump(1);
}

void UiTestHost::release(juce::Point<float> p)
{
    heldButtons = 0;
    sendMouse(p, heldMods, false);
    heldMods = {};
    juce::ModifierKeys::currentModifiers = {};
    pump(5);
}

void UiTestHost::click(juce::Point<float> p, juce::ModifierKeys mods)
{
    press(p, mods);
    release(p);
}

void UiTestHost::rightClick(juce::Point<float> p, juce::ModifierKeys mods)
{
    press(p, mods, juce::ModifierKeys::rightButtonModifier);
    release(p);
}

void UiTestHost::doubleClick(juce::Point<float> p, juce::ModifierKeys mods)
{
    press(p, mods);
    release(p);
    // The second press skips press(). Not marked fresh, its time is not pushed past the
    // double-click timeout, so JUCE pairs it with the first click.
    heldMods = mods.withoutMouseButtons();
    heldButtons = juce::ModifierKeys::leftButtonModifier;
    sendMouse(p, heldMods.withFlags(heldButtons), false);
    release(p);
}

void UiTestHost::drag(juce::Point<float> from, juce::Point<float> to, int steps, juce::ModifierKeys mods)
{
    press(from, mods);
    // At least one step: 4 steps from (0, 0) to (100, 0) drag through x = 25, 50, 75 and 100.
    steps = juce::jmax(1, steps);
    for (int i = 1; i <= steps; ++i)
        dragTo(from + (to - from) * ((float) i / (float) steps));
    release(to);
}

void UiTestHost::wheel(juce::Point<float> p, float deltaY, float deltaX, juce::ModifierKeys mods)
{
    // The pointer first moves to p, so the wheel reaches the component under it.
    sendMouse(p, mods.withoutMouseButtons(), false);
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    peer().handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, toWindow(p), nextEventTime(false), details);
    juce::ModifierKeys::currentModifiers = {};
    pump(2);
}

namespace
{
/** A pop-up menu item's text: the title its accessibility handler reports. */
juce::String menuItemText(juce::Component& c)
{
    auto* handler = c.getAccessibilityHandler();
    // Empty for anything that is not a menu item; this is how the collector tells items from the
    // components that contain them.
    return handler != nullptr && handler->getRole() == juce::AccessibilityRole::menuItem ? handler->getTitle()
                                                                                           : juce::String();
}

void collectMenuItems(juce::Component& c, juce::Array<juce::Component*>& items)
{
    for (auto* child : c.getChildren())
    {
        // The search stops at an item and descends only into components that are not items.
        if (menuItemText(*child).isNotEmpty())
            items.add(child);
        else
            collectMenuItems(*child, items);
    }
}
} // namespace

juce::Component* UiTestHost::openMenu(int timeoutMs)
{
    // A pop-up menu runs modally; the newest modal component is the innermost menu.
    juce::Component* menu = nullptr;
    pumpUntil(
        [&]
        {
            auto& modal = *juce::ModalComponentManager::getInstance();
            // A menu can exist before its items do, so the wait lasts until at least one item is
            // found. On timeout, the last modal component seen, if any, is returned.
            menu = modal.getNumModalComponents() > 0 ? modal.getModalComponent(0) : nullptr;
            juce::Array<juce::Component*> items;
            if (menu != nullptr)
                collectMenuItems(*menu, items);
            return !items.isEmpty();
        },
        timeoutMs);
    return menu;
}

juce::StringArray UiTestHost::menuItems(int timeoutMs)
{
    juce::StringArray texts;
    if (auto* menu = openMenu(timeoutMs))
    {
        juce::Array<juce::Component*> items;
        collectMenuItems(*menu, items);
        for (auto* item : items)
            texts.add(menuItemText(*item));
    }
    return texts;
}

bool UiTestHost::chooseMenuItem(const juce::String& text, int timeoutMs)
{
    auto findItem = [&](int waitMs) -> juce::Component*
    {
        auto* menu = openMenu(waitMs);
        if (menu == nullptr || menu->getPeer() == nullptr)
            return nullptr;
        juce::Array<juce::Component*> items;
        collectMenuItems(*menu, items);
        for (auto* candidate : items)
            if (menuItemText(*candidate) == text)
                return candidate;
        return nullptr;
    };
    if (findItem(timeoutMs) == nullptr)
        return false;

    // A menu ignores a release in its first quarter second (the release of the click that opened
    // it), and highlights what the live pointer is over.
    pump(300);
    // Looked up again after the pause and held by SafePointer, because the menu can close while
    // messages run.
    juce::Component::SafePointer<juce::Component> item(findItem(1));
    if (item == nullptr)
        return false;
    const auto screenPoint = item->getScreenBounds().getCentre();
    // The live pointer goes to the item's centre in screen coordinates, and 80 ms pass before the
    // click is sent.
    juce::Desktop::setMousePosition(screenPoint);
    pump(80);
    juce::Component::SafePointer<juce::Component> menu(item != nullptr ? item->getTopLevelComponent() : nullptr);
    if (menu == nullptr || menu->getPeer() == nullptr)
    {
        juce::Desktop::setMousePosition({parkedPointerX, parkedPointerY});
        return false;
    }
    auto& menuPeer = *menu->getPeer();
    // The peer's own coordinates: a menu drawn for a scaled component carries that scale.
    const auto local = menuPeer.globalToLocal(screenPoint.toFloat());
    sendMouseTo(menuPeer, local, {}, false);
    // A move, then a fresh press on the item, both sent to the menu window's own peer.
    sendMouseTo(menuPeer, local, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), true);
    pump(5);
    // The release is sent only while the same menu window still exists, because the press may
    // already have closed it.
    if (menu != nullptr && menu->getPeer() == &menuPeer)
        sendMouseTo(menuPeer, local, {}, false);
    juce::ModifierKeys::currentModifiers = {};
    pump(30);
    juce::Desktop::setMousePosition({parkedPointerX, parkedPointerY});
    pump(30);
    return true;
}

bool UiTestHost::key(const juce::KeyPress& keyPress)
{
    juce::ModifierKeys::currentModifiers = keyPress.getModifiers().withoutMouseButtons();
    auto& p = peer();
    p.handleKeyUpOrDown(true);
    // Returns whether a component used the key; the key-down and key-up flags bracket it as a real
    // keystroke would.
    const bool used = p.handleKeyPress(keyPress);
    p.handleKeyUpOrDown(false);
    juce::ModifierKeys::currentModifiers = {};
    pump(2);
    return used;
}

void UiTestHost::type(const juce::String& text)
{
    // Each character becomes its own key code and text character, with no modifiers.
    for (auto c : text)
        key(juce::KeyPress((int) c, {}, c));
}

//==============================================================================
void UiTestHost::pump(int ms)
{
    vf::harness::pumpMessages(ms);
}

bool UiTestHost::pumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return vf::harness::pumpMessagesUntil(condition, timeoutMs);
}

bool UiTestHost::settle(const PaintCounter& counter, int quietMs, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        // Counts paints across one quiet interval; an interval with no paint means the component
        // has settled.
        const int before = counter.count();
        pump(quietMs);
        if (counter.count() == before)
            return true;
        // The timeout is checked only after a busy interval, so the call can run up to quietMs
        // past it.
        if (juce::Time::getMillisecondCounter() >= end)
            return false;
    }
}

void UiTestHost::renderBlocks(int blocks, const juce::MidiBuffer& midiForFirstBlock, int blockSize)
{
    auto& p = processor();
    juce::AudioBuffer<float> audio(2, blockSize);
    // A copy: the MIDI goes to the first block only and is cleared after each call.
    juce::MidiBuffer midi(midiForFirstBlock);
    for (int i = 0; i < blocks; ++i)
    {
        audio.clear();
        // Each block is rendered on a freshly cleared buffer under the processor's callback lock,
        // as a host does.
        const juce::ScopedLock lock(p.getCallbackLock());
        p.processBlock(audio, midi);
        midi.clear();
    }
}

//==============================================================================
juce::Image UiTestHost::snapshot()
{
    // The whole window at scale 1, children included; its pixels are window pixels, so panel
    // points must go through toWindow.
    return win->createComponentSnapshot(win->getLocalBounds(), true, 1.0f);
}

juce::Colour UiTestHost::colourAt(juce::Point<float> panelPoint)
{
    return colourAt(snapshot(), panelPoint);
}

juce::Colour UiTestHost::colourAt(const juce::Image& shot, juce::Point<float> panelPoint) const
{
    const auto w = toWindow(panelPoint);
    // Floor picks the pixel that contains the point: (10.7, 3.2) reads pixel (10, 3).
    const int x = (int) std::floor(w.x), y = (int) std::floor(w.y);
    if (!shot.getBounds().contains(x, y))
    {
        ADD_FAILURE() << "colour probe outside the window at " << panelPoint.toString();
        return {};
    }
    return shot.getPixelAt(x, y);
}

juce::File UiTestHost::shotsFolder()
{
#ifdef VF_UI_SHOTS_DIR
    return juce::File(juce::CharPointer_UTF8(VF_UI_SHOTS_DIR));
#else
    return juce::File::getCurrentWorkingDirectory().getChildFile("ui-shots");
#endif
}

juce::File UiTestHost::savePng(const juce::String& sub, const juce::String& name)
{
    const auto folder = shotsFolder().getChildFile(sub);
    folder.createDirectory();
    // A shot named knob at scale 1.25 under the non-English language becomes knob-s125-ja.png.
    const auto file =
        folder.getChildFile(name + "-" + scaleTag(shownScale) + (useEnglish() ? "" : "-ja") + ".png");
    // FileOutputStream appends to an existing file, so an old shot is deleted first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(snapshot(), out))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

//==============================================================================
PaintCounter::PaintCounter(juce::Component& component) : target(&component), previous(component.getComponentEffect())
{
    // The counter installs itself as the component's effect and keeps the effect it replaces;
    // every paint that goes through the effect passes applyEffect.
    component.setComponentEffect(this);
}

PaintCounter::~PaintCounter()
{
    if (target != nullptr)
        target->setComponentEffect(previous);
}

void PaintCounter::applyEffect(juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha)
{
    // Each call counts one paint. The image is then drawn by the replaced effect, or drawn
    // directly at the given opacity when there was none.
    ++paints;
    if (previous != nullptr)
    {
        previous->applyEffect(image, g, scaleFactor, alpha);
        return;
    }
    g.setOpacity(alpha);
    g.drawImageAt(image, 0, 0);
}
} // namespace vf::test
