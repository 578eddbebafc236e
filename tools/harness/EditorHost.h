#pragma once

// The editor side of the host harness: a hosted instance's editor in a top-level X window, the
// host's message loop pumped for it (the plug-in's X events and timers run on that loop), real
// input through the X server (xdotool: the only way into the plug-in's embedded window), the
// host's log of the parameter traffic the editor causes, and pictures taken at X level (ImageMagick
// import: host-side snapshots miss the embedded view). Needs an X display with a window manager.
// Built for Windows, it shows the window and takes its picture from the window's own pixels; the
// input and the X geometry are Linux only.
//
//   auto plugin = HostedPlugin::load(bundle, 48000, 512, error);
//   HostLog log(plugin->instance());
//   RenderLoop audio(*plugin, {{60, 0.0, 0.5}});            // notes rendered on a worker thread
//   EditorWindow window(plugin->instance());
//   window.waitUntilShown();
//   window.drag({200, 300}, {200, 250});                      // panel coordinates, x the scale
//   pumpMessages(100);
//   window.capturePng(file);
//   log.entries();                                            // values and gestures, in order
//
// Message thread only, except where a member says otherwise.

#include "harness/PluginHarness.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace vf::harness
{
/** Runs the host's message loop for about ms milliseconds. */
void pumpMessages(int ms);
/** Runs it until the condition holds or timeoutMs passed; the condition's last answer. */
bool pumpMessagesUntil(const std::function<bool()>& condition, int timeoutMs);

/** Runs a program with the message loop pumped while it runs (so that the X events it causes
    are handled as they come); false when it could not start, failed or outlived timeoutMs
    (then it is killed). Its output goes to output when given. */
bool runPumping(const juce::StringArray& command, int timeoutMs, juce::String* output = nullptr);

/** One event of the host's log. */
struct HostLogEntry
{
    enum class Kind
    {
        value,
        gestureBegin,
        gestureEnd
    };
    Kind kind = Kind::value;
    int index = -1;      // the host's parameter index
    juce::String name;   // the name the host shows
    float value = 0.0f;  // normalised, for value changes

    /** "begin NAME", "value NAME 0.500000" or "end NAME". */
    juce::String toString() const;
};

/** The parameter value changes and change gestures that a hosted instance reports to its host,
    in order, for its automatable parameters (the hidden MIDI controller parameters of the VST3
    wrapper are left out). The callbacks may come from any thread. */
class HostLog : private juce::AudioProcessorListener
{
public:
    explicit HostLog(juce::AudioProcessor& processor);
    ~HostLog() override;

    std::vector<HostLogEntry> entries() const;
    /** One entry a line. */
    juce::String text() const;
    void clear();

private:
    void add(HostLogEntry::Kind kind, int index, float value);
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;

    juce::AudioProcessor& processor;
    mutable std::mutex lock;
    std::vector<HostLogEntry> log;
};

/** Renders notes through a hosted instance on a worker thread, block by block at about real time,
    repeating the sequence, as a host's audio thread does while the editor is open. */
class RenderLoop : private juce::Thread
{
public:
    RenderLoop(HostedPlugin& plugin, std::vector<NotePlan> notes, double loopSeconds = 1.0);
    ~RenderLoop() override;

    /** Blocks rendered so far (any thread). */
    int64_t blocks() const noexcept { return rendered.load(); }
    /** The largest absolute sample rendered so far (any thread). */
    float peak() const noexcept { return loudest.load(); }

private:
    void run() override;

    HostedPlugin& plugin;
    juce::MidiMessageSequence sequence;
    double loopSeconds;
    std::atomic<int64_t> rendered{0};
    std::atomic<float> loudest{0.0f};
};

/** Sets the instance's automatable parameters from a worker thread, as host automation does
    (without notifying the host's own listeners), cycling through them. */
class AutomationLoop : private juce::Thread
{
public:
    explicit AutomationLoop(juce::AudioProcessor& processor, int intervalMs = 2);
    ~AutomationLoop() override;

    int64_t changes() const noexcept { return made.load(); }

private:
    void run() override;

    juce::Array<juce::AudioProcessorParameter*> params;
    int intervalMs;
    std::atomic<int64_t> made{0};
};

/** The instance's editor in a top-level window at the screen's top left; closing (destroying)
    the window destroys the editor, as a host does when the user closes it.
    The window is managed by the window manager, as a host's plug-in window is: the manager
    activates it on clicks and moves the X input focus between it and the plug-in's embedded
    window as it does in a host, and the plug-in has to keep its keyboard focus where the user
    clicked by itself. */
class EditorWindow
{
public:
    explicit EditorWindow(juce::AudioPluginInstance& instance);
    ~EditorWindow();

    /** False when the instance made no editor. */
    bool hasEditor() const noexcept { return editor != nullptr; }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    /** The editor's size as the host sees it (the plug-in view's size). */
    juce::Rectangle<int> editorSize() const;

    /** Pumps until the window is mapped and the view has its size; false after timeoutMs. Like a
        host, it gives the view no keyboard focus of its own: the plug-in takes it on a click. */
    bool waitUntilShown(int timeoutMs = 5000);

    /** The window's X id (on Windows its handle), and its geometry as the X server reports it
        (xwininfo). */
    unsigned long nativeWindow() const;
    juce::Rectangle<int> xGeometry() const;

    /** Hands the plug-in's view the host's own scale factor (its interface scale), as a VST3 host
        does through the view's content scale support; pumps until the view's size settles and
        takes the panel's scale from it again. */
    void setHostScaleFactor(float factor);

    /** The panel's scale in the window: panel coordinates are multiplied by it. By default the
        view's width over the panel's base width of 1280. */
    float scale() const noexcept { return panelScale; }
    void setScale(float s) noexcept { panelScale = s; }

    //==============================================================================
    // Real input through the X server at panel coordinates. modifiers: xdotool key names joined
    // by "+" ("shift", "ctrl", "alt", "ctrl+shift"), held down around the gesture. Each returns
    // false when xdotool failed.
    bool move(juce::Point<float> p);
    bool click(juce::Point<float> p, const juce::String& modifiers = {}, int button = 1);
    bool doubleClick(juce::Point<float> p, const juce::String& modifiers = {});
    bool rightClick(juce::Point<float> p, const juce::String& modifiers = {}) { return click(p, modifiers, 3); }
    bool drag(juce::Point<float> from, juce::Point<float> to, int steps = 8, const juce::String& modifiers = {});
    /** notches > 0 scroll up (away from the user), < 0 down. */
    bool wheel(juce::Point<float> p, int notches);
    /** An xdotool key name ("Return", "ctrl+a"). */
    bool key(const juce::String& keys);
    bool type(const juce::String& text);

    /** A gesture held across checks: the left button pressed at p, the pointer moved to points
        with the button held (move), then released where the pointer is. */
    bool pressAt(juce::Point<float> p);
    bool releaseButton();

    /** The X window under the pointer after moving it to p (a child of the window when the
        plug-in's view is there). */
    unsigned long windowAt(juce::Point<float> p);

    /** The window as the X server shows it (on Windows, as the window's own pixels), embedded
        view included, as a PNG file. */
    bool capturePng(const juce::File& file);

private:
    class Frame;

    juce::StringArray pointerTo(juce::Point<float> p) const;
    unsigned long deepestWindowAt(juce::Point<float> p) const;
    bool xdotool(juce::StringArray args);

    juce::AudioPluginInstance& instance;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    float panelScale = 1.0f;
};
} // namespace vf::harness
