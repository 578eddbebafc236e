// vfhost: loads a .vst3 bundle through JUCE's VST3 hosting, as a DAW does, and prints what a
// host sees, renders MIDI into a WAV file, saves or restores the plug-in's state, and opens the
// plug-in's editor on the X display with notes playing, sends it real input and logs what the
// host receives.

#include "harness/EditorHost.h"
#include "harness/EditorTour.h"
#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"
#include "platform/CommandLine.h"

#include <iostream>

namespace
{
// Printed on stdout both when parsing fails and when main meets a command it does not know.
void printUsage()
{
    std::cout
        << "usage:\n"
           "  vfhost info BUNDLE\n"
           "  vfhost render BUNDLE --out FILE.wav [--midi FILE.mid] [--note NOTE:START:LENGTH[:VELOCITY]]...\n"
           "         [--seconds S] [--rate HZ] [--block N] [--state IN | --factory-preset NAME]\n"
           "         [--save-state OUT] [--save-preset OUT.vflux] [--param \"NAME=TEXT\"]...\n"
           "  vfhost state BUNDLE [--save-state OUT] [--save-preset OUT.vflux] [--state IN | --factory-preset NAME |\n"
           "         --preset FILE.vflux] [--param \"NAME=TEXT\"]...\n"
           "  vfhost editor BUNDLE [--scale S] [--note NOTE:START:LENGTH[:VELOCITY]]... [--seconds S]\n"
           "         [--state IN | --factory-preset NAME] [--param \"NAME=TEXT\"]...\n"
           "         [--click X,Y] [--double-click X,Y] [--right-click X,Y] [--drag X,Y:X,Y] [--wheel X,Y:NOTCHES]\n"
           "         [--key KEYS] [--type TEXT]... [--png FILE] [--log FILE] [--save-state OUT]\n"
           "  vfhost tour BUNDLE --dir FOLDER [--state IN | --factory-preset NAME]\n"
           "Times are in seconds. A parameter is named as the host shows it and set from its value text.\n"
           "editor: opens the editor in a window on $DISPLAY (an X server with a window manager) while the\n"
           "notes play in a loop, sends the input in the order given (points in the panel's own\n"
           "coordinates, 1280 x 844, multiplied by the scale; KEYS as xdotool names them, \"ctrl+a\"), keeps\n"
           "the window open --seconds more (default 1), then prints the host's log of parameter values\n"
           "and gestures. --scale writes the scale into the user's ui.settings first, as the editor's scale\n"
           "box does. vfhost.exe (the Windows build, under Wine) opens the editor on Wine's display and\n"
           "takes --png from the window's own pixels; its input options need X, on Linux.\n"
           "tour: opens the editor at each UI scale in turn, clicks through every page and opens the\n"
           "preset browser, saving the window as FOLDER/<page>-s<scale %>.png at each stop (the user's\n"
           "ui.settings is put back afterwards). LANGUAGE=ja gives the Japanese interface.\n"
           "A factory preset is named exactly as the preset bar shows it and loaded through the state.\n"
           "--preset loads a preset file as the bank loads a user preset; --save-preset writes the sound\n"
           "as the editor's \"Export current...\" does (both with this program's copy of the preset code).\n";
}

// Holds everything parsed from the command line. An empty juce::File means the option was not
// given, and main tests each file against juce::File() to decide what to run.
struct Options
{
    juce::String command;
    juce::File bundle;
    juce::File out, midi, stateIn, stateOut, presetIn, presetOut;
    std::vector<vf::harness::NotePlan> notes;
    juce::StringArray params;
    juce::String factoryPreset;
    // Each entry keeps the option name and its raw value, which runEditor replays through
    // performAction in command-line order.
    std::vector<std::pair<juce::String, juce::String>> actions; // editor input, in order
    juce::File png, logFile, dir;
    // 0 leaves the stored UI scale alone; runEditor writes it only when it is above 0.
    float scale = 0.0f;
    // Negative means unset: render then plays until the last event plus 1 s, and the editor stays
    // open for 1 s.
    double seconds = -1.0;
    double rate = 48000.0;
    int block = 512;
};

// Returns false with an empty error when the command or bundle is missing, so main prints only the
// usage. Paths resolve against the current directory. Options may come in any order; notes, params
// and input actions add up, and for the others the last one wins.
bool parse(const juce::StringArray& args, Options& o, juce::String& error)
{
    if (args.size() < 2)
        return false;
    o.command = args[0];
    o.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(args[1]);

    for (int i = 2; i < args.size(); ++i)
    {
        const auto arg = args[i];
        // Consumes the next argument by advancing i. When none is left, it records the error and
        // returns empty text, and the check after the option chain turns that into a failure.
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return {};
            }
            return args[++i];
        };
        auto file = [&] { return juce::File::getCurrentWorkingDirectory().getChildFile(value()); };

        if (arg == "--out")
            o.out = file();
        else if (arg == "--midi")
            o.midi = file();
        else if (arg == "--state")
            o.stateIn = file();
        else if (arg == "--save-state")
            o.stateOut = file();
        else if (arg == "--seconds")
            o.seconds = value().getDoubleValue();
        else if (arg == "--rate")
            o.rate = value().getDoubleValue();
        else if (arg == "--block")
            o.block = value().getIntValue();
        else if (arg == "--factory-preset")
            o.factoryPreset = value();
        else if (arg == "--preset")
            o.presetIn = file();
        else if (arg == "--save-preset")
            o.presetOut = file();
        else if (arg == "--param")
            o.params.add(value());
        else if (arg == "--click" || arg == "--double-click" || arg == "--right-click" || arg == "--drag" ||
                 arg == "--wheel" || arg == "--key" || arg == "--type")
            o.actions.emplace_back(arg, value());
        else if (arg == "--png")
            o.png = file();
        else if (arg == "--log")
            o.logFile = file();
        else if (arg == "--dir")
            o.dir = file();
        else if (arg == "--scale")
            o.scale = (float) value().getDoubleValue();
        else if (arg == "--note")
        {
            // Example: "60:0.5:1:90" gives note 60 starting at 0.5 s, lasting 1 s, at velocity 90;
            // "60:0.5:1" uses velocity 100. The channel stays NotePlan's default, and non-numeric
            // parts read as 0.
            const auto parts = juce::StringArray::fromTokens(value(), ":", "");
            if (parts.size() < 3)
            {
                error = "a note is NOTE:START:LENGTH[:VELOCITY]";
                return false;
            }
            vf::harness::NotePlan n;
            n.note = parts[0].getIntValue();
            n.start = parts[1].getDoubleValue();
            n.length = parts[2].getDoubleValue();
            n.velocity = parts.size() > 3 ? parts[3].getIntValue() : 100;
            o.notes.push_back(n);
        }
        else
        {
            error = "unknown option " + arg;
            return false;
        }
        if (error.isNotEmpty())
            return false;
    }

    // Each of the three sources restores a complete state, so the flags are counted as ints to
    // allow at most one.
    if ((int) o.factoryPreset.isNotEmpty() + (int) (o.stateIn != juce::File()) + (int) (o.presetIn != juce::File()) > 1)
    {
        error = "--state, --factory-preset and --preset each replace the whole sound: give one";
        return false;
    }
    // Written as !(rate > 0) so that a NaN rate is rejected too.
    if (!(o.rate > 0.0) || o.block <= 0)
    {
        error = "rate and block size must be above 0";
        return false;
    }
    return true;
}

// Stops at the first unknown name and leaves the earlier parameters set. Each argument is split at
// its first "=", so the value text may itself contain "="; without any "=", the whole argument is
// the name and the text is empty.
bool applyParams(vf::harness::HostedPlugin& host, const juce::StringArray& params, juce::String& error)
{
    for (const auto& p : params)
    {
        const auto name = p.upToFirstOccurrenceOf("=", false, false);
        const auto text = p.fromFirstOccurrenceOf("=", false, false);
        auto* parameter = host.findParameter(name);
        if (parameter == nullptr)
        {
            error = "no parameter named \"" + name + "\"";
            return false;
        }
        // getValueForText turns the plug-in's own display text into a normalised value;
        // setValueNotifyingHost passes the change to the host as well.
        parameter->setValueNotifyingHost(parameter->getValueForText(text));
    }
    return true;
}

// "120,40" gives (120, 40); without a comma, y reads as 0.
juce::Point<float> parsePoint(const juce::String& text)
{
    return {text.upToFirstOccurrenceOf(",", false, false).getFloatValue(),
            text.fromFirstOccurrenceOf(",", false, false).getFloatValue()};
}

// Drag and wheel values are split at the first ":". For example, "10,20:300,20" drags from (10,
// 20) to (300, 20), and "640,400:-3" sends -3 wheel notches at (640, 400). Any kind not matched
// earlier, that is --type, types the text.
bool performAction(vf::harness::EditorWindow& window, const juce::String& kind, const juce::String& value)
{
    const auto first = value.upToFirstOccurrenceOf(":", false, false);
    const auto second = value.fromFirstOccurrenceOf(":", false, false);
    if (kind == "--click")
        return window.click(parsePoint(value));
    if (kind == "--double-click")
        return window.doubleClick(parsePoint(value));
    if (kind == "--right-click")
        return window.rightClick(parsePoint(value));
    if (kind == "--drag")
        return window.drag(parsePoint(first), parsePoint(second));
    if (kind == "--wheel")
        return window.wheel(parsePoint(first), second.getIntValue());
    if (kind == "--key")
        return window.key(value);
    return window.type(value);
}

// The stored scale is written before the window opens, so the editor reads it. The audio loop and
// the window live in an inner scope and are gone before the log is printed.
int runEditor(vf::harness::HostedPlugin& host, const Options& options)
{
    if (options.scale > 0.0f)
    {
        // This is the same settings file that runTour saves and puts back.
        const auto settings = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                                  .getChildFile("VIREN FLUX")
                                  .getChildFile("ui.settings");
        settings.getParentDirectory().createDirectory();
        // Example: --scale 1.5 stores the text "1.50".
        settings.replaceWithText(juce::String(options.scale, 2), false, false, nullptr);
    }

    // Created outside the inner scope so that it can still be read after the window and the render
    // loop are destroyed.
    vf::harness::HostLog log(host.instance());
    {
        // The audio thread runs as in a host, with or without notes to play.
        double end = 0.5;
        // The loop lasts half a second past the latest note end, or 1 s with no notes. Example:
        // notes ending at 2.0 s give a 2.5 s loop.
        for (const auto& n : options.notes)
            end = juce::jmax(end, n.start + n.length);
        vf::harness::RenderLoop audio(host, options.notes, end + 0.5);

        vf::harness::EditorWindow window(host.instance());
        if (!window.hasEditor() || !window.waitUntilShown())
        {
            std::cerr << "vfhost: the editor did not open\n";
            return 1;
        }
        const auto size = window.editorSize();
        std::cout << "editor: " << size.getWidth() << " x " << size.getHeight() << " (scale " << window.scale()
                  << ", window " << window.nativeWindow() << ")\n";

        // Stops at the first action that fails, so later actions are not sent.
        for (const auto& [kind, value] : options.actions)
            if (!performAction(window, kind, value))
            {
                std::cerr << "vfhost: " << kind << " " << value << " failed (is xdotool installed?)\n";
                return 1;
            }
        // Keeps the message loop running after the last input, so the editor repaints and the log
        // gathers what follows.
        vf::harness::pumpMessages(juce::roundToInt((options.seconds > 0.0 ? options.seconds : 1.0) * 1000.0));

        // The capture happens while the window is still open, before the inner scope ends.
        if (options.png != juce::File())
        {
            if (!window.capturePng(options.png))
            {
                std::cerr << "vfhost: cannot capture the window (on Linux: is ImageMagick installed?)\n";
                return 1;
            }
            std::cout << "saved the window to " << options.png.getFullPathName() << "\n";
        }
    }

    // The log goes either to the file or to stdout, never both.
    if (options.logFile != juce::File())
    {
        if (!options.logFile.replaceWithText(log.text()))
        {
            std::cerr << "vfhost: cannot write " << options.logFile.getFullPathName() << "\n";
            return 1;
        }
    }
    else
    {
        std::cout << log.text();
    }
    return 0;
}

// Each scale gets a fresh EditorWindow after the scale is written, because the editor reads it on
// opening. A failure to open stops the loop, while a missing capture only sets the result to 1 and
// the tour carries on.
int runTour(vf::harness::HostedPlugin& host, const Options& options)
{
    if (options.dir == juce::File())
    {
        std::cerr << "vfhost: tour needs --dir\n";
        return 2;
    }
    const auto settings = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("VIREN FLUX")
                              .getChildFile("ui.settings");
    // Both whether the file existed and its content are kept, so afterwards it is restored as it
    // was or removed; this still runs after a break.
    const bool hadSettings = settings.existsAsFile();
    const auto previous = settings.loadFileAsString();
    int result = 0;
    for (const auto& scale : vf::harness::tourScales())
    {
        vf::harness::writeTourScale(scale);
        vf::harness::EditorWindow window(host.instance());
        if (!window.hasEditor() || !window.waitUntilShown())
        {
            std::cerr << "vfhost: the editor did not open at " << scale.stored << "\n";
            result = 1;
            break;
        }
        const auto size = window.xGeometry();
        std::cout << "scale " << scale.stored << ": window " << size.getWidth() << " x " << size.getHeight() << "\n";
        for (const auto& stop : vf::harness::tourEditor(window, options.dir, scale.tag, {}))
        {
            std::cout << "  " << stop.name << ": " << (stop.captured ? stop.picture.getFullPathName() : "not captured")
                      << "\n";
            if (!stop.captured)
                result = 1;
        }
    }
    if (hadSettings)
        settings.replaceWithText(previous, false, false, nullptr);
    else
        settings.deleteFile();
    return result;
}

// Fails only when the file cannot be read; the bytes go to the plug-in as they are.
bool loadStateFile(vf::harness::HostedPlugin& host, const juce::File& file, juce::String& error)
{
    juce::MemoryBlock state;
    if (!file.loadFileAsData(state))
    {
        error = "cannot read " + file.getFullPathName();
        return false;
    }
    host.restoreState(state);
    return true;
}
} // namespace

// Exit codes: 2 for usage errors, 1 for failures while loading, running or writing, and 0 on
// success.
int main(int argc, char** argv)
{
    Options options;
    juce::String error;
    if (!parse(vf::platform::commandLineArguments(argc, argv), options, error))
    {
        if (error.isNotEmpty())
            std::cerr << "vfhost: " << error << "\n";
        printUsage();
        return 2;
    }

    // JUCE must stay initialised while plug-ins are hosted. host is declared after this object, so
    // it is destroyed first.
    juce::ScopedJuceInitialiser_GUI juceInit;
    auto host = vf::harness::HostedPlugin::load(options.bundle, options.rate, options.block, error);
    if (host == nullptr)
    {
        std::cerr << "vfhost: " << error << "\n";
        return 1;
    }

    // info returns here, so any state, preset or parameter options given with it are ignored.
    if (options.command == "info")
    {
        std::cout << host->describe();
        return 0;
    }

    if (options.command != "render" && options.command != "state" && options.command != "editor" &&
        options.command != "tour")
    {
        printUsage();
        return 2;
    }

    // The sound comes from at most one source, which parse enforces, and the --param values are
    // applied afterwards so they override it.
    if (options.stateIn != juce::File() && !loadStateFile(*host, options.stateIn, error))
    {
        std::cerr << "vfhost: " << error << "\n";
        return 1;
    }
    if (options.factoryPreset.isNotEmpty())
    {
        const int index = vf::harness::findFactoryPreset(options.factoryPreset);
        if (index < 0)
        {
            std::cerr << "vfhost: no factory preset named \"" << options.factoryPreset << "\"\n";
            return 1;
        }
        host->restoreState(vf::harness::factoryPresetState(index));
    }
    if (options.presetIn != juce::File())
    {
        const auto state = vf::harness::presetFileState(options.presetIn);
        // An empty state means the file did not yield exactly one preset.
        if (state.isEmpty())
        {
            std::cerr << "vfhost: no single preset read from " << options.presetIn.getFullPathName() << "\n";
            return 1;
        }
        host->restoreState(state);
    }
    if (!applyParams(*host, options.params, error))
    {
        std::cerr << "vfhost: " << error << "\n";
        return 1;
    }

    if (options.command == "render")
    {
        if (options.out == juce::File())
        {
            std::cerr << "vfhost: render needs --out\n";
            return 2;
        }

        // A --midi file that yields no events is an error, so a wrong path or a broken file is not
        // taken for silence.
        auto sequence =
            options.midi != juce::File() ? vf::harness::readMidiFile(options.midi) : juce::MidiMessageSequence();
        if (options.midi != juce::File() && sequence.getNumEvents() == 0)
        {
            std::cerr << "vfhost: no MIDI events read from " << options.midi.getFullPathName() << "\n";
            return 1;
        }
        // Notes from --note are merged at their own times, and the sort keeps render's rule that
        // events come in time order.
        sequence.addSequence(vf::harness::notesToSequence(options.notes), 0.0);
        sequence.sort();

        // Without --seconds, the render runs one second past the last event.
        const double seconds = options.seconds > 0.0 ? options.seconds : sequence.getEndTime() + 1.0;
        const auto audio = host->render(sequence, seconds);
        if (!vf::harness::writeWav(options.out, audio, options.rate))
        {
            std::cerr << "vfhost: cannot write " << options.out.getFullPathName() << "\n";
            return 1;
        }
        // The peak is the largest absolute sample across both channels.
        std::cout << "rendered " << seconds << " s (peak " << audio.getMagnitude(0, audio.getNumSamples()) << ") to "
                  << options.out.getFullPathName() << "\n";
    }

    // editor falls through, so --save-preset and --save-state capture the sound after the input
    // sent to it; tour returns at once and saves nothing.
    if (options.command == "editor")
    {
        if (const int result = runEditor(*host, options); result != 0)
            return result;
    }
    if (options.command == "tour")
        return runTour(*host, options);

    // The message shows the path with the .vflux extension.
    if (options.presetOut != juce::File())
    {
        if (!vf::harness::exportPresetFile(host->saveState(), options.presetOut))
        {
            std::cerr << "vfhost: cannot write the preset " << options.presetOut.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "saved the preset to " << options.presetOut.withFileExtension("vflux").getFullPathName() << "\n";
    }
    // Writes the raw state bytes, which --state can read back.
    if (options.stateOut != juce::File())
    {
        const auto state = host->saveState();
        if (!options.stateOut.replaceWithData(state.getData(), state.getSize()))
        {
            std::cerr << "vfhost: cannot write " << options.stateOut.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "saved state (" << state.getSize() << " bytes) to " << options.stateOut.getFullPathName() << "\n";
    }
    return 0;
}
