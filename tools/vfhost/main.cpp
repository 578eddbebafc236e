// vfhost: loads a .vst3 bundle through JUCE's VST3 hosting, as a DAW does, and prints what a
// host sees, renders MIDI into a WAV file, and saves or restores the plug-in's state.

#include "harness/FactoryPresets.h"
#include "harness/PluginHarness.h"

#include <iostream>

namespace
{
void printUsage()
{
    std::cout
        << "usage:\n"
           "  vfhost info BUNDLE\n"
           "  vfhost render BUNDLE --out FILE.wav [--midi FILE.mid] [--note NOTE:START:LENGTH[:VELOCITY]]...\n"
           "         [--seconds S] [--rate HZ] [--block N] [--state IN | --factory-preset NAME]\n"
           "         [--save-state OUT] [--param \"NAME=TEXT\"]...\n"
           "  vfhost state BUNDLE --save-state OUT [--state IN | --factory-preset NAME] [--param \"NAME=TEXT\"]...\n"
           "Times are in seconds. A parameter is named as the host shows it and set from its value text.\n"
           "A factory preset is named exactly as the preset bar shows it and loaded through the state.\n";
}

struct Options
{
    juce::String command;
    juce::File bundle;
    juce::File out, midi, stateIn, stateOut;
    std::vector<vf::harness::NoteSpec> notes;
    juce::StringArray params;
    juce::String factoryPreset;
    double seconds = -1.0;
    double rate = 48000.0;
    int block = 512;
};

bool parse(int argc, char** argv, Options& o, juce::String& error)
{
    if (argc < 3)
        return false;
    o.command = argv[1];
    o.bundle = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(juce::CharPointer_UTF8(argv[2])));

    for (int i = 3; i < argc; ++i)
    {
        const juce::String arg(argv[i]);
        auto value = [&]() -> juce::String
        {
            if (i + 1 >= argc)
            {
                error = arg + " needs a value";
                return {};
            }
            return juce::String(juce::CharPointer_UTF8(argv[++i]));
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
        else if (arg == "--param")
            o.params.add(value());
        else if (arg == "--note")
        {
            const auto parts = juce::StringArray::fromTokens(value(), ":", "");
            if (parts.size() < 3)
            {
                error = "a note is NOTE:START:LENGTH[:VELOCITY]";
                return false;
            }
            vf::harness::NoteSpec n;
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

    if (o.factoryPreset.isNotEmpty() && o.stateIn != juce::File())
    {
        error = "--state and --factory-preset both replace the whole sound: give one";
        return false;
    }
    if (!(o.rate > 0.0) || o.block <= 0)
    {
        error = "rate and block size must be above 0";
        return false;
    }
    return true;
}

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
        parameter->setValueNotifyingHost(parameter->getValueForText(text));
    }
    return true;
}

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

int main(int argc, char** argv)
{
    Options options;
    juce::String error;
    if (!parse(argc, argv, options, error))
    {
        if (error.isNotEmpty())
            std::cerr << "vfhost: " << error << "\n";
        printUsage();
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    auto host = vf::harness::HostedPlugin::load(options.bundle, options.rate, options.block, error);
    if (host == nullptr)
    {
        std::cerr << "vfhost: " << error << "\n";
        return 1;
    }

    if (options.command == "info")
    {
        std::cout << host->describe();
        return 0;
    }

    if (options.command != "render" && options.command != "state")
    {
        printUsage();
        return 2;
    }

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

        auto sequence =
            options.midi != juce::File() ? vf::harness::readMidiFile(options.midi) : juce::MidiMessageSequence();
        if (options.midi != juce::File() && sequence.getNumEvents() == 0)
        {
            std::cerr << "vfhost: no MIDI events read from " << options.midi.getFullPathName() << "\n";
            return 1;
        }
        sequence.addSequence(vf::harness::notesToSequence(options.notes), 0.0);
        sequence.sort();

        const double seconds = options.seconds > 0.0 ? options.seconds : sequence.getEndTime() + 1.0;
        const auto audio = host->render(sequence, seconds);
        if (!vf::harness::writeWav(options.out, audio, options.rate))
        {
            std::cerr << "vfhost: cannot write " << options.out.getFullPathName() << "\n";
            return 1;
        }
        std::cout << "rendered " << seconds << " s (peak " << audio.getMagnitude(0, audio.getNumSamples()) << ") to "
                  << options.out.getFullPathName() << "\n";
    }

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
