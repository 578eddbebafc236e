/*
 * Hosts a plug-in's editor for tests and drives it from outside, all on the message thread. Every
 * wait pumps the JUCE message loop, so the editor keeps handling events while child processes run.
 * HostLog records parameter gestures and values from the processor's listener callbacks.
 * RenderLoop and AutomationLoop are threads that render audio and write parameters alongside the
 * editor. EditorWindow places the editor in a top-level frame and drives it through xwininfo,
 * xdotool and ImageMagick's import, turning panel coordinates (1280 units wide) into pixels
 * through panelScale.
 */
#include "harness/EditorHost.h"

#include "platform/WindowCapture.h"

namespace vf::harness
{
void pumpMessages(int ms)
{
    // At least 1 ms, so a zero or negative wait still runs one turn of the loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(juce::jmax(1, ms));
}

// Checks the condition before each 5 ms pump. At the deadline it returns one last check, so a
// condition that came true during the final pump still counts.
bool pumpMessagesUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        pumpMessages(5);
    }
    return true;
}

// Waits for the child while pumping, so the editor can handle the events the child sends. A
// timeout kills the child and returns false. Output is copied only when asked for, and success
// needs exit code 0.
bool runPumping(const juce::StringArray& command, int timeoutMs, juce::String* output)
{
    juce::ChildProcess child;
    if (!child.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return false;
    const bool finished = pumpMessagesUntil([&] { return !child.isRunning(); }, timeoutMs);
    if (!finished)
    {
        child.kill();
        return false;
    }
    const auto text = child.readAllProcessOutput();
    if (output != nullptr)
        *output = text;
    return child.getExitCode() == 0;
}

//==============================================================================
juce::String HostLogEntry::toString() const
{
    switch (kind)
    {
        case Kind::gestureBegin: return "begin " + name;
        case Kind::gestureEnd: return "end " + name;
        case Kind::value: break;
    }
    // Values are written with six decimals, such as "value VIREN X 0.250000". Names stay empty
    // until entries() fills them in.
    return "value " + name + " " + juce::String(value, 6);
}

// Listens for as long as the log exists; the destructor removes the listener.
HostLog::HostLog(juce::AudioProcessor& p) : processor(p)
{
    processor.addListener(this);
}

HostLog::~HostLog()
{
    processor.removeListener(this);
}

void HostLog::add(HostLogEntry::Kind kind, int index, float value)
{
    // The VST3 wrapper's hidden MIDI controller parameters carry the host's own MIDI into the
    // plug-in: they are no edit of the plug-in's.
    const auto& params = processor.getParameters();
    // Only in-range parameters that are not automatable are skipped. An out-of-range index is
    // still logged, with an empty name.
    if (juce::isPositiveAndBelow(index, params.size()) && !params[index]->isAutomatable())
        return;
    HostLogEntry entry;
    entry.kind = kind;
    entry.index = index;
    entry.value = value;
    // Callbacks may arrive on other threads, so each append takes the lock, and so do entries()
    // and clear().
    const std::lock_guard<std::mutex> guard(lock);
    log.push_back(entry);
}

void HostLog::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    add(HostLogEntry::Kind::value, index, value);
}

void HostLog::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    add(HostLogEntry::Kind::gestureBegin, index, 0.0f);
}

void HostLog::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    add(HostLogEntry::Kind::gestureEnd, index, 0.0f);
}

std::vector<HostLogEntry> HostLog::entries() const
{
    // Copies under the lock and then fills in names outside it, so the lock is not held while
    // parameters are read.
    std::vector<HostLogEntry> copy;
    {
        const std::lock_guard<std::mutex> guard(lock);
        copy = log;
    }
    // Names are looked up here rather than in the callbacks, which may run on the audio thread.
    const auto& params = processor.getParameters();
    for (auto& e : copy)
        if (juce::isPositiveAndBelow(e.index, params.size()))
            e.name = params[e.index]->getName(256);
    return copy;
}

juce::String HostLog::text() const
{
    juce::String t;
    for (const auto& e : entries())
        t << e.toString() << "\n";
    return t;
}

void HostLog::clear()
{
    const std::lock_guard<std::mutex> guard(lock);
    log.clear();
}

//==============================================================================
RenderLoop::RenderLoop(HostedPlugin& p, std::vector<NotePlan> notes, double seconds) :
    juce::Thread("vf render loop"), plugin(p), sequence(notesToSequence(notes)), loopSeconds(seconds)
{
    // The thread starts in the constructor, so plugin, sequence and loopSeconds must already be
    // set; the initialiser list does this.
    startThread();
}

RenderLoop::~RenderLoop()
{
    stopThread(10000);
}

void RenderLoop::run()
{
    auto& instance = plugin.instance();
    const double rate = plugin.getSampleRate();
    const int blockSize = plugin.getBlockSize();
    // At least one block long. 2 s at 48000 Hz gives 96000 samples, and 0 s gives one block.
    const int64_t loopSamples = juce::jmax<int64_t>(blockSize, (int64_t) std::llround(loopSeconds * rate));
    // At least two channels, even when the instance reports fewer outputs.
    const int channels = juce::jmax(2, instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> block(channels, blockSize);
    juce::MidiBuffer midi;
    // Each block takes about half its own length: faster than real time, without taking a core.
    const int pauseMs = juce::jmax(1, (int) (blockSize / rate * 500.0));

    for (int64_t pos = 0; !threadShouldExit(); pos += blockSize)
    {
        midi.clear();
        // The position inside the loop. With a 96000-sample loop and 512-sample blocks, pos 96256
        // gives start 256.
        const int64_t start = pos % loopSamples;
        if (start < blockSize) // the loop starts again: nothing may hang over from the last pass
            midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            const auto& m = sequence.getEventPointer(i)->message;
            // Event times are in seconds and become sample positions. An event is placed in the
            // block that holds it, offset by at - start. Events at or past the loop's end are
            // never sent.
            const int64_t at = (int64_t) std::llround(m.getTimeStamp() * rate);
            if (at >= start && at < start + blockSize && at < loopSamples)
                midi.addEvent(m, (int) (at - start));
        }
        block.clear();
        instance.processBlock(block, midi);
        // Keeps the largest magnitude seen so far across all channels. Only this thread writes it.
        loudest.store(juce::jmax(loudest.load(), block.getMagnitude(0, blockSize)));
        ++rendered;
        wait(pauseMs);
    }
}

//==============================================================================
AutomationLoop::AutomationLoop(juce::AudioProcessor& processor, int interval) :
    juce::Thread("vf automation loop"), intervalMs(interval)
{
    for (auto* p : processor.getParameters())
        if (p->isAutomatable())
            params.add(p);
    startThread();
}

AutomationLoop::~AutomationLoop()
{
    stopThread(10000);
}

void AutomationLoop::run()
{
    // A 32-bit xorshift with shifts 13, 17 and 5 and a nonzero seed; a zero state would stay zero
    // forever.
    uint32_t state = 0x2545f491u;
    // With no automatable parameters the loop never runs and the thread ends at once. Otherwise
    // the parameters are set in turn, round-robin.
    for (int i = 0; !threadShouldExit() && !params.isEmpty(); ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits divided by 2^24 give a value in [0, 1).
        params[i % params.size()]->setValue((float) (state >> 8) / 16777216.0f);
        ++made;
        wait(intervalMs);
    }
}

//==============================================================================
/** The host's top-level window: a plain frame sized to the editor, in a colour that no view uses,
    so that a picture shows at once where the plug-in's view is missing. */
class EditorWindow::Frame : public juce::Component
{
public:
    Frame()
    {
        setOpaque(true);
        // 200 x 200 only until an editor is added or resized.
        setBounds(0, 0, 200, 200);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xffff00ff)); }

    // Follows any change to the editor's size, such as one after a scale change, so the window
    // always fits the editor.
    void childBoundsChanged(juce::Component* child) override
    {
        if (child != nullptr)
            setSize(child->getWidth(), child->getHeight());
    }
};

EditorWindow::EditorWindow(juce::AudioPluginInstance& i) : instance(i), frame(std::make_unique<Frame>())
{
    // The editor may be null. The frame is shown on the desktop either way.
    editor.reset(instance.createEditorIfNeeded());
    if (editor != nullptr)
    {
        frame->addAndMakeVisible(*editor);
        frame->setSize(editor->getWidth(), editor->getHeight());
        // Panel coordinates assume a 1280-wide panel: an editor 1920 px wide gives 1.5.
        panelScale = (float) editor->getWidth() / 1280.0f;
    }
    frame->setTopLeftPosition(0, 0);
    frame->addToDesktop(0);
    frame->setVisible(true);
    frame->toFront(true);
}

EditorWindow::~EditorWindow()
{
    // The host deletes the editor first (the plug-in's view is detached and destroyed), then its
    // window.
    editor.reset();
    frame->removeFromDesktop();
    frame.reset();
}

juce::Rectangle<int> EditorWindow::editorSize() const
{
    return editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
}

unsigned long EditorWindow::nativeWindow() const
{
    auto* peer = frame->getPeer();
    // The peer's native handle, used as the X window id for the tools; 0 while there is no peer.
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

namespace
{
// The value after the colon on the first line whose trimmed text starts with field, or -1 if no
// line matches.
int xwininfoField(const juce::String& text, const juce::String& field)
{
    for (const auto& line : juce::StringArray::fromLines(text))
        if (line.trim().startsWith(field))
            return line.fromFirstOccurrenceOf(":", false, false).trim().getIntValue();
    return -1;
}
} // namespace

juce::Rectangle<int> EditorWindow::xGeometry() const
{
    juce::String info;
    // Returns an empty rectangle when there is no window or xwininfo fails.
    if (nativeWindow() == 0 || !runPumping({"xwininfo", "-id", juce::String(nativeWindow())}, 5000, &info))
        return {};
    return {xwininfoField(info, "Absolute upper-left X"), xwininfoField(info, "Absolute upper-left Y"),
            xwininfoField(info, "Width"), xwininfoField(info, "Height")};
}

bool EditorWindow::waitUntilShown(int timeoutMs)
{
    if (editor == nullptr)
        return false;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The time left, never less than 1 ms, so later waits never get zero or a negative timeout.
    auto left = [&] { return (int) juce::jmax<juce::int64>(1, (juce::int64) end - juce::Time::getMillisecondCounter()); };

#if JUCE_WINDOWS
    // No X server to ask (under Wine neither: a Windows program cannot wait for the X tools it
    // starts): the window is up once its peer shows it.
    if (!pumpMessagesUntil([&] { return nativeWindow() != 0 && frame->isShowing() && editor->getWidth() > 0; }, left()))
        return false;
#else
    auto viewable = [&]
    {
        juce::String info;
        // Polls xwininfo on each check until the X server reports the window as viewable.
        return nativeWindow() != 0 && editor->getWidth() > 0 &&
               runPumping({"xwininfo", "-id", juce::String(nativeWindow())}, 5000, &info) &&
               info.contains("IsViewable");
    };
    if (!pumpMessagesUntil(viewable, left()))
        return false;
    // The window manager takes the window into a frame of its own before it passes clicks on.
    pumpMessagesUntil(
        [&]
        {
            // The window counts as framed once its parent is no longer the root. This wait's
            // result is ignored, so without a window manager it simply ends after at most 1 s.
            juce::String tree;
            if (!runPumping({"xwininfo", "-tree", "-id", juce::String(nativeWindow())}, 5000, &tree))
                return false;
            for (const auto& line : juce::StringArray::fromLines(tree))
                if (line.trim().startsWith("Parent window id:"))
                    return !line.contains("(the root window)");
            return false;
        },
        juce::jmin(1000, left()));
#endif
    // The plug-in's view maps and paints on the following turns of the loop.
    pumpMessages(juce::jmin(200, left()));
    return true;
}

void EditorWindow::setHostScaleFactor(float factor)
{
    if (editor == nullptr)
        return;
    // Waits until two checks 100 ms apart see the same editor bounds and the frame has matched
    // them, for up to 5 s. Only then is panelScale worked out again.
    editor->setScaleFactor(factor);
    auto last = editor->getLocalBounds();
    pumpMessagesUntil([&]
    {
        const auto now = editor->getLocalBounds();
        const bool settled = now == last && frame->getLocalBounds() == now;
        last = now;
        pumpMessages(100);
        return settled;
    }, 5000);
    panelScale = (float) editor->getWidth() / 1280.0f;
}

//==============================================================================
juce::StringArray EditorWindow::pointerTo(juce::Point<float> p) const
{
    // Moves the pointer relative to the window, in pixels: panel point (100, 50) at panelScale 1.5
    // goes to (150, 75).
    return {"mousemove", "--window", juce::String(nativeWindow()),
            juce::String(juce::roundToInt(p.x * panelScale)), juce::String(juce::roundToInt(p.y * panelScale))};
}

bool EditorWindow::xdotool(juce::StringArray args)
{
    args.insert(0, "xdotool");
    // Modifiers, moves and clicks run as one xdotool command, so their order is kept.
    const bool ok = runPumping(args, 10000);
    // The plug-in handles the events on this thread: let it.
    pumpMessages(30);
    return ok;
}

namespace
{
void withModifiers(juce::StringArray& args, const juce::String& modifiers, bool down)
{
    // Adds keydown before the action and keyup after it; empty modifiers add nothing.
    if (modifiers.isNotEmpty())
        args.addArray(juce::StringArray{down ? "keydown" : "keyup", modifiers});
}
} // namespace

bool EditorWindow::move(juce::Point<float> p)
{
    return xdotool(pointerTo(p));
}

bool EditorWindow::click(juce::Point<float> p, const juce::String& modifiers, int button)
{
    juce::StringArray args;
    withModifiers(args, modifiers, true);
    args.addArray(pointerTo(p));
    args.addArray(juce::StringArray{"click", juce::String(button)});
    withModifiers(args, modifiers, false);
    return xdotool(args);
}

bool EditorWindow::doubleClick(juce::Point<float> p, const juce::String& modifiers)
{
    juce::StringArray args;
    withModifiers(args, modifiers, true);
    args.addArray(pointerTo(p));
    // Two clicks of button 1, 80 ms apart.
    args.addArray(juce::StringArray{"click", "--repeat", "2", "--delay", "80", "1"});
    withModifiers(args, modifiers, false);
    return xdotool(args);
}

bool EditorWindow::drag(juce::Point<float> from, juce::Point<float> to, int steps, const juce::String& modifiers)
{
    juce::StringArray args;
    withModifiers(args, modifiers, true);
    args.addArray(pointerTo(from));
    args.addArray(juce::StringArray{"mousedown", "1", "sleep", "0.02"});
    // At least one step. The last step lands exactly on the target, with 20 ms between moves.
    steps = juce::jmax(1, steps);
    for (int i = 1; i <= steps; ++i)
    {
        args.addArray(pointerTo(from + (to - from) * ((float) i / (float) steps)));
        args.addArray(juce::StringArray{"sleep", "0.02"});
    }
    args.addArray(juce::StringArray{"mouseup", "1"});
    withModifiers(args, modifiers, false);
    return xdotool(args);
}

bool EditorWindow::wheel(juce::Point<float> p, int notches)
{
    if (notches == 0)
        return move(p);
    auto args = pointerTo(p);
    // Buttons 4 and 5 are the X server's scroll up and scroll down; positive notches use 4.
    args.addArray(juce::StringArray{"click", "--repeat", juce::String(std::abs(notches)), "--delay", "30",
                                    notches > 0 ? "4" : "5"});
    return xdotool(args);
}

bool EditorWindow::key(const juce::String& keys)
{
    // --clearmodifiers keeps held modifier keys out of the keystrokes.
    return xdotool({"key", "--clearmodifiers", keys});
}

bool EditorWindow::type(const juce::String& text)
{
    return xdotool({"type", "--delay", "20", text});
}

// Leaves button 1 held down until releaseButton.
bool EditorWindow::pressAt(juce::Point<float> p)
{
    auto args = pointerTo(p);
    args.addArray(juce::StringArray{"mousedown", "1"});
    return xdotool(args);
}

bool EditorWindow::releaseButton()
{
    return xdotool({"mouseup", "1"});
}

unsigned long EditorWindow::windowAt(juce::Point<float> p)
{
    // Moves the pointer there first, and returns 0 if that move fails.
    return xdotool(pointerTo(p)) ? deepestWindowAt(p) : 0;
}

unsigned long EditorWindow::deepestWindowAt(juce::Point<float> p) const
{
    // The deepest window of the frame's tree that holds the point (xdotool's own answer stops at
    // the top-level window when no window manager state marks a client, as for this frame).
    juce::String tree;
    if (!runPumping({"xwininfo", "-tree", "-id", juce::String(nativeWindow())}, 5000, &tree))
        return 0;
    const auto origin = xGeometry().getPosition();
    // The point in absolute screen pixels: the window's origin plus the point scaled by
    // panelScale.
    const auto at = origin + (p * panelScale).roundToInt();
    unsigned long found = nativeWindow();
    int foundDepth = -1;
    for (const auto& line : juce::StringArray::fromLines(tree))
    {
        // "     0x600003 (has no name): ()  1920x1266+0+0  +0+0": indentation, id, size, absolute place.
        const auto trimmed = line.trimStart();
        if (!trimmed.startsWith("0x"))
            continue;
        // Child windows are indented further than their parents. Of the windows that hold the
        // point, the most indented wins, and among equals the first one found is kept.
        const int depth = line.length() - trimmed.length();
        auto fields = juce::StringArray::fromTokens(trimmed.trimEnd(), " ", "");
        fields.removeEmptyStrings();
        if (fields.size() < 2)
            continue;
        // The last two fields are the size, "WxH+x+y", and the absolute position, "+x+y".
        const auto size = fields[fields.size() - 2], place = fields[fields.size() - 1];
        const int w = size.upToFirstOccurrenceOf("x", false, false).getIntValue();
        const int h = size.fromFirstOccurrenceOf("x", false, false).upToFirstOccurrenceOf("+", false, false).getIntValue();
        // Putting + before every - lets negative positions split cleanly: "+-10+5" gives "", "-10"
        // and "5", and the empty token is dropped.
        const auto xy = juce::StringArray::fromTokens(place.replace("-", "+-"), "+", "");
        juce::StringArray numbers;
        for (const auto& n : xy)
            if (n.isNotEmpty())
                numbers.add(n);
        if (numbers.size() < 2)
            continue;
        const juce::Rectangle<int> area(numbers[0].getIntValue(), numbers[1].getIntValue(), w, h);
        if (area.contains(at) && depth > foundDepth)
        {
            found = (unsigned long) trimmed.upToFirstOccurrenceOf(" ", false, false).getHexValue64();
            foundDepth = depth;
        }
    }
    return found;
}

bool EditorWindow::capturePng(const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // Any old file is deleted so that a later existsAsFile can only see the new picture. The 50 ms
    // pump lets pending paints finish first.
    file.deleteFile();
    pumpMessages(50);
#if JUCE_WINDOWS
    // The window's own pixels, the plug-in's child window included.
    auto* peer = frame->getPeer();
    const auto image = peer != nullptr ? platform::captureWindow(peer->getNativeHandle()) : juce::Image();
    if (!image.isValid())
        return false;
    juce::PNGImageFormat png;
    juce::FileOutputStream stream(file);
    return stream.openedOk() && png.writeImageToStream(image, stream) && stream.getStatus().wasOk();
#else
    // ImageMagick's import writes the window's pixels as PNG. It is given up to 20 s, and the file
    // must exist afterwards.
    return runPumping({"import", "-window", juce::String(nativeWindow()), "png:" + file.getFullPathName()}, 20000) &&
           file.existsAsFile();
#endif
}
} // namespace vf::harness
