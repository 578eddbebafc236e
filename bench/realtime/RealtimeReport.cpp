// The instrument's real-time report: for each scenario and block size at 48 kHz, the real-time
// factor on one thread (seconds of audio per second of rendering) and the worst block against its
// deadline; before them instance construction, the table rebuild on a change of rate, one mip
// table's build, and the oscillator's cost per unison copy and sample beside a plain two-frame
// linear-read loop, the practical limit of a copy.
// Usage: vf_bench_realtime [--seconds S] [--instances] [--scenarios] [--only TEXT] [--simd PATH] [--stages]
//   --seconds S   audio rendered per scenario and block size (default 2)
//   --stages      only the stage breakdown: ns per voice-sample of oscillators, filter section,
//                 modulation, VIREN and effects for the default sound and a heavy one
//   --instances   only the building and loading figures, no scenarios
//   --scenarios   only the scenarios
//   --only TEXT   only the scenarios whose name contains TEXT
//   --preset-steps N  only the preset steps under playback: N steps of the preset bar's next
//                 chevron, each followed by a reload of its sound, while an audio thread of its
//                 own plays a held chord; blocks over their deadline per 100 and the worst block
// The last column is the real-time factor in processor time, which on a loaded machine leaves out
// the time the thread waited for a core.
//   --simd PATH   the filter section's SIMD path: scalar, sse2, avx2 (where the processor has it),
//                 or all (the scenarios once per path this processor runs); default: the widest
#include "bench/realtime/OscillatorCost.h"
#include "bench/realtime/PresetStepsUnderPlay.h"
#include "bench/realtime/StageCost.h"
#include "core/VirenFluxProcessor.h"
#include "dsp/SimdPath.h"
#include "harness/PluginHarness.h"
#include "platform/Environment.h"
#include "synth/ModulationSources.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
constexpr double sampleRate = 48000.0;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/** What a host that creates, tests and destroys instances one after another pays per instance:
    construction plus preparation at `rate` of a new instance once the previous one (prepared at
    the same rate) is gone. The best of a few rounds, in seconds. */
double instanceAfterPrevious(double rate)
{
    double best = 1.0e9;
    std::make_unique<VirenFluxProcessor>()->prepareToPlay(rate, 512);
    for (int round = 0; round < 3; ++round)
    {
        const auto start = Clock::now();
        auto processor = std::make_unique<VirenFluxProcessor>();
        processor->prepareToPlay(rate, 512);
        best = std::min(best, secondsSince(start));
    }
    return best;
}

/** An instance created as a host creates one: the built module's plug-in class loaded through
    JUCE's VST3 hosting (the module itself is opened by the first load only), then destroyed.
    Seconds of the first load and the best of a few later ones; negative when loading fails. */
std::array<double, 2> hostedInstanceCreation()
{
    const juce::File bundle(VF_PLUGIN_BUNDLE);
    juce::String error;
    std::array<double, 2> times{-1.0, 1.0e9};
    for (int round = 0; round < 4; ++round)
    {
        const auto start = Clock::now();
        auto plugin = vf::harness::HostedPlugin::load(bundle, sampleRate, 512, error);
        const double t = secondsSince(start);
        if (plugin == nullptr)
        {
            std::printf("  (the module did not load: %s)\n", error.toRawUTF8());
            return {-1.0, -1.0};
        }
        if (round == 0)
            times[0] = t;
        else
            times[1] = std::min(times[1], t);
    }
    return times;
}

struct StepTimes
{
    double median = 0.0, worst = 0.0;
};

StepTimes medianAndWorst(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

/** The preset bar's next chevron, pressed once per factory preset: each step timed from the
    chevron's action to the last parameter set, the sound's tables and modulation swapped in. The
    first pass meets each table for the first time; the second finds what the first left. */
std::array<StepTimes, 2> factoryPresetSteps()
{
    VirenFluxProcessor processor;
    processor.prepareToPlay(sampleRate, 512);
    const int steps = processor.presets.getNumFactoryPresets();
    std::array<StepTimes, 2> passes;
    for (auto& pass : passes)
    {
        std::vector<double> times;
        for (int i = 0; i < steps; ++i)
        {
            const auto start = Clock::now();
            processor.presets.loadNext();
            times.push_back(secondsSince(start));
        }
        pass = medianAndWorst(times);
    }
    return passes;
}

/** Sets a parameter from the text a user would type; warns when the text does not take. */
void set(VirenFluxProcessor& processor, const char* id, const char* text)
{
    auto* p = processor.parameters.getParameter(id);
    if (p == nullptr)
    {
        std::printf("  (no parameter %s)\n", id);
        return;
    }
    p->setValueNotifyingHost(p->getValueForText(text));
}

void allOscillatorsWithUnison(VirenFluxProcessor& p)
{
    for (const char* osc : {"osca", "oscb", "oscc"})
    {
        set(p, (juce::String(osc) + "_on").toRawUTF8(), "on");
        set(p, (juce::String(osc) + "_unison").toRawUTF8(), "16");
    }
}

/** Every effect slot's on switch to "on" or "off". */
void allEffects(VirenFluxProcessor& p, const char* state)
{
    for (const char* fx : {"drive", "chorus", "flanger", "phaser", "eq", "comp", "filter", "delay", "reverb"})
        set(p, ("fx_" + juce::String(fx) + "_on").toRawUTF8(), state);
}

void allEffectsOff(VirenFluxProcessor& p)
{
    allEffects(p, "off");
}

void allEffectsOn(VirenFluxProcessor& p)
{
    allEffects(p, "on");
}

void bothFiltersLadder(VirenFluxProcessor& p)
{
    for (const char* f : {"flt1", "flt2"})
    {
        set(p, (juce::String(f) + "_on").toRawUTF8(), "on");
        set(p, (juce::String(f) + "_type").toRawUTF8(), "LADDER");
    }
}

/** The first `rows` modulation rows on, each source to one of eight destinations at 30. */
void modulationRows(VirenFluxProcessor& p, int rows)
{
    const auto sources = vf::synth::modSourceNames();
    const char* targets[] = {"osca_pos", "osca_fine", "flt1_cutoff", "flt1_reso",
                             "osca_pan", "osca_level", "viren_x",    "viren_y"};
    for (int row = 0; row < rows; ++row)
    {
        auto& mod = p.extraState.mod[(size_t) row];
        mod.src = sources[row % sources.size()];
        mod.dst = targets[row % 8];
        mod.on = true;
        set(p, juce::String::formatted("mod%02d_amt", row + 1).toRawUTF8(), "30");
    }
    p.compileModulation();
}

/** The heavy sound of the stage breakdown: three oscillators of 16 copies, both filters LADDER,
    VIREN on, eight modulation rows and all nine effects. */
void heavySound(VirenFluxProcessor& p)
{
    allOscillatorsWithUnison(p);
    bothFiltersLadder(p);
    set(p, "viren_on", "on");
    modulationRows(p, 8);
    allEffectsOn(p);
}

void printStages(double seconds)
{
    const vf::bench::SoundSetup filtersOff = [](VirenFluxProcessor& p)
    {
        set(p, "flt1_on", "off");
        set(p, "flt2_on", "off");
    };
    const vf::bench::SoundSetup sourcesOff = [](VirenFluxProcessor& p)
    {
        for (const char* id : {"osca_on", "oscb_on", "oscc_on", "sub_on", "noise_on"})
            set(p, id, "off");
    };
    vf::bench::printStageBreakdown({{"default sound", 1, [](VirenFluxProcessor&) {}},
                                    {"default sound", 32, [](VirenFluxProcessor&) {}},
                                    {"heavy sound (3 x 16 copies, LADDER x 2, VIREN, 8 rows, 9 effects)", 32,
                                     heavySound}},
                                   filtersOff, sourcesOff, seconds, 3);
}

struct Scenario
{
    const char* name;
    int notes;
    std::function<void(VirenFluxProcessor&)> setup;
};

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> list;
    // No note ever played: what an instance costs while it sits in a host's project.
    list.push_back({"idle instance, no notes", 0, [](VirenFluxProcessor&) {}});
    list.push_back({"idle instance, no notes, effects off", 0, allEffectsOff});
    list.push_back({"idle instance, VIREN on, effects off", 0,
                    [](VirenFluxProcessor& p)
                    {
                        set(p, "viren_on", "on");
                        allEffectsOff(p);
                    }});
    list.push_back({"1 voice, default sound", 1, [](VirenFluxProcessor&) {}});
    list.push_back({"32 voices, default sound", 32, [](VirenFluxProcessor&) {}});
    list.push_back({"32 voices x 3 osc x 16 unison", 32, allOscillatorsWithUnison});
    list.push_back({"  the same with SYNC and FM warps", 32,
                    [](VirenFluxProcessor& p)
                    {
                        allOscillatorsWithUnison(p);
                        for (const char* osc : {"osca", "oscb", "oscc"})
                        {
                            set(p, (juce::String(osc) + "_warp1_type").toRawUTF8(), "SYNC");
                            set(p, (juce::String(osc) + "_warp1_amt").toRawUTF8(), "50");
                            set(p, (juce::String(osc) + "_warp2_type").toRawUTF8(), "FM");
                            set(p, (juce::String(osc) + "_warp2_amt").toRawUTF8(), "50");
                        }
                    }});
    for (const char* quality : {"ECO", "NORMAL", "HIGH"})
        list.push_back({quality[0] == 'E'   ? "32 voices, both filters LADDER, ECO"
                        : quality[0] == 'N' ? "32 voices, both filters LADDER, NORMAL"
                                            : "32 voices, both filters LADDER, HIGH",
                        32,
                        [quality](VirenFluxProcessor& p)
                        {
                            set(p, "quality", quality);
                            bothFiltersLadder(p);
                        }});
    list.push_back({"32 voices, 32 modulation rows", 32, [](VirenFluxProcessor& p) { modulationRows(p, 32); }});
    list.push_back({"32 voices, VIREN on with MOVE", 32,
                    [](VirenFluxProcessor& p)
                    {
                        set(p, "viren_on", "on");
                        set(p, "fx_delay_move", "ORBIT");
                    }});
    list.push_back({"32 voices, all nine effects on", 32, allEffectsOn});
    return list;
}

constexpr double idlePreRollSeconds = 5.0;

void runScenario(const Scenario& scenario, int blockSize, double seconds)
{
    VirenFluxProcessor processor;
    processor.prepareToPlay(sampleRate, blockSize);
    scenario.setup(processor);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    for (int n = 0; n < scenario.notes; ++n)
        midi.addEvent(juce::MidiMessage::noteOn(1, 36 + (n * 5) % 60, (juce::uint8) 100), 0);

    const int blocks = juce::jmax(1, (int) (seconds * sampleRate / blockSize));
    // An idle instance is timed once its tails are over: a few seconds of silence first, untimed.
    if (scenario.notes == 0)
        for (int b = 0; b < (int) (idlePreRollSeconds * sampleRate / blockSize); ++b)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
        }
    double total = 0.0, worst = 0.0;
    // Processor time beside the wall clock: on a loaded machine it leaves out the time the
    // thread waited for a core.
    const std::clock_t cpuStart = std::clock();
    float peak = 0.0f; // shows whether the scenario really sounded
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        const auto start = Clock::now();
        processor.processBlock(buffer, midi);
        const double t = secondsSince(start);
        total += t;
        worst = std::max(worst, t);
        peak = std::max(peak, buffer.getMagnitude(0, blockSize));
        midi.clear();
    }
    const double cpu = (double) (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double audio = blocks * blockSize / sampleRate, deadline = blockSize / sampleRate;
    std::printf("  %-42s %5d  %8.2fx  %9.1f us  %7.1f us  %5.1f%%  %6.1f dB  %8.2fx\n", scenario.name, blockSize,
                audio / total, worst * 1.0e6, deadline * 1.0e6, 100.0 * worst / deadline,
                juce::Decibels::gainToDecibels(peak, -120.0f), audio / cpu);
}

} // namespace

int main(int argc, char** argv)
{
    using vf::dsp::SimdPath;
    double seconds = 2.0;
    bool instancesOnly = false, scenariosOnly = false, stagesOnly = false;
    int presetSteps = 0;
    const char* only = "";
    std::vector<SimdPath> paths{vf::dsp::activeSimdPath()};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--instances") == 0)
            instancesOnly = true;
        else if (std::strcmp(argv[i], "--scenarios") == 0)
            scenariosOnly = true;
        else if (std::strcmp(argv[i], "--stages") == 0)
            stagesOnly = true;
        else if (std::strcmp(argv[i], "--preset-steps") == 0 && i + 1 < argc)
            presetSteps = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = argv[++i];
        else if (std::strcmp(argv[i], "--simd") == 0 && i + 1 < argc)
        {
            const char* wanted = argv[++i];
            paths.clear();
            for (SimdPath path : {SimdPath::scalar, SimdPath::sse2, SimdPath::avx2})
                if ((std::strcmp(wanted, "all") == 0 || std::strcmp(wanted, vf::dsp::simdPathName(path)) == 0) &&
                    vf::dsp::forceSimdPath(path) == path)
                    paths.push_back(path);
            if (paths.empty())
            {
                std::printf("this processor does not run the SIMD path %s\n", wanted);
                return 1;
            }
        }

    const juce::ScopedJuceInitialiser_GUI juceInit;
    // Presets and settings come from the home folder; a benchmark must not read the user's.
    const auto home = juce::File::createTempFile("vf-bench-home");
    home.createDirectory();
    vf::platform::setEnvironmentVariable("HOME", home.getFullPathName());
    vf::platform::setEnvironmentVariable("XDG_RUNTIME_DIR", home.getFullPathName());

    std::printf("VIREN FLUX real-time report, 48 kHz, %.2f s of audio per row, one thread\n", seconds);
    std::printf("filter section SIMD path: %s (%d lanes); the widest this processor runs: %s\n\n",
                vf::dsp::simdPathName(paths.front()), vf::dsp::simdLanes(paths.front()),
                vf::dsp::simdPathName(vf::dsp::bestSimdPath()));
    if (presetSteps > 0)
    {
        vf::bench::printPresetStepsUnderPlay(presetSteps, 0.15);
        home.deleteRecursively();
        return 0;
    }
    if (stagesOnly)
    {
        for (SimdPath path : paths)
        {
            vf::dsp::forceSimdPath(path);
            std::printf("  SIMD path %s\n", vf::dsp::simdPathName(path));
            printStages(seconds);
        }
        home.deleteRecursively();
        return 0;
    }
    if (!scenariosOnly)
    {
        // Through the module first, while nothing of the process has built a table yet.
        const auto hosted = hostedInstanceCreation();
        auto start = Clock::now();
        auto first = std::make_unique<VirenFluxProcessor>();
        const double firstConstruction = secondsSince(start);
        start = Clock::now();
        auto second = std::make_unique<VirenFluxProcessor>();
        const double furtherConstruction = secondsSince(start);
        start = Clock::now();
        second->prepareToPlay(44100.0, 512); // a new rate: the tables are made for it
        const double rateChange = secondsSince(start);
        second.reset();
        first.reset();

        std::printf("  instance through the built module, first  %9.2f ms\n", hosted[0] * 1.0e3);
        std::printf("  instance through the built module, later  %9.2f ms\n", hosted[1] * 1.0e3);
        std::printf("  construction, first instance          %9.2f ms\n", firstConstruction * 1.0e3);
        std::printf("  construction, further instance        %9.2f ms\n", furtherConstruction * 1.0e3);
        std::printf("  prepare at a new rate (its tables)    %9.2f ms\n", rateChange * 1.0e3);
        std::printf("  mip table build, one table            %9.2f ms\n", vf::bench::measureMipTableBuild());
        // The 48 kHz of construction, and a host's other rate (built at construction's 48 kHz first).
        std::printf("  new instance after the last closed, prepared at 48 kHz    %9.2f ms\n",
                    instanceAfterPrevious(48000.0) * 1.0e3);
        std::printf("  new instance after the last closed, prepared at 44.1 kHz  %9.2f ms\n",
                    instanceAfterPrevious(44100.0) * 1.0e3);
        const auto steps = factoryPresetSteps();
        std::printf("  factory preset step (next chevron), first pass   median %7.2f ms  worst %7.2f ms\n",
                    steps[0].median * 1.0e3, steps[0].worst * 1.0e3);
        std::printf("  factory preset step (next chevron), second pass  median %7.2f ms  worst %7.2f ms\n\n",
                    steps[1].median * 1.0e3, steps[1].worst * 1.0e3);
        if (instancesOnly)
        {
            home.deleteRecursively();
            return 0;
        }

        // Per unison copy and output sample, 16 copies, and as a multiple of the plain loop.
        const auto copies = vf::bench::measureOscillatorCopies();
        for (const auto& cost : copies)
            std::printf("  %-36s %7.3f ns per copy-sample  %5.2fx the plain loop\n", cost.name, cost.nanoseconds,
                        cost.nanoseconds / copies.front().nanoseconds);
        std::printf("\n");
    }

    for (SimdPath path : paths)
    {
        vf::dsp::forceSimdPath(path);
        std::printf("  %-42s %5s  %9s  %12s  %10s  %6s  %9s  %9s   SIMD path %s\n", "scenario", "block", "realtime",
                    "worst block", "deadline", "share", "peak", "cpu time", vf::dsp::simdPathName(path));
        for (const auto& scenario : scenarios())
            if (std::strstr(scenario.name, only) != nullptr)
                for (const int block : {64, 256, 1024})
                    runScenario(scenario, block, seconds);
        std::printf("\n");
    }
    home.deleteRecursively();
    return 0;
}
