#include "core/VirenFluxProcessor.h"

#include "core/AudioBlockMidi.h"
#include "core/ParameterLayout.h"
#include "dsp/Truncation.h"
#include "synth/MipTableSelection.h"

#include <cmath>
#include <memory>
#include <utility>

namespace
{
constexpr double defaultSampleRate = 48000.0;

// The twelve arpeggiator and sequencer parameters, in ArpSettings field order.
constexpr const char* arpParamIds[12] = {"arp_mode",   "arp_rate",    "arp_gate",     "arp_swing",
                                         "arp_length", "arp_pattern", "arp_octaves",  "arp_hold",
                                         "arp_xy_amt", "seq_scale",   "seq_key_mode", "seq_key"};

int roundedClamp(float v, int lo, int hi) noexcept
{
    if (!(v > (float) lo))
        return lo;
    if (v >= (float) hi)
        return hi;
    return juce::jlimit(lo, hi, (int) std::lround(v));
}

float percentClamp(float v, float lo, float hi) noexcept
{
    const float fraction = v / 100.0f;
    if (!(fraction > lo))
        return lo;
    return fraction > hi ? hi : fraction;
}
} // namespace

VirenFluxProcessor::VirenFluxProcessor() :
    juce::AudioProcessor(BusesProperties().withOutput("Output", juce::AudioChannelSet::stereo(), true)),
    outputPeaks{0.0f, 0.0f},
    extraState(),
    parameters(*this, nullptr, "PARAMS", createParameterLayout()),
    presets(
        parameters, [this](const ParamValueMap& values, const juce::String& xml) { applyPresetValues(values, xml); },
        [this] { return extraStateAsXml(); }),
    engine(parameters)
{
    presets.editionTagHook = [this] { return wavetableMissingQuery(); };
    presets.currentExtraState = [this]() -> const ExtraState& { return extraState; };

    for (size_t i = 0; i < arpParams.size(); ++i)
    {
        arpParams[i] = findRawParameterValue(arpParamIds[i]);
        jassert(arpParams[i] != nullptr);
    }

    hostNotes.reserve(vf::core::maxHostNotes);
    arpNotes.reserve(vf::core::maxArpNotes);
    xyEvents.reserve(vf::core::maxXyEvents);
    engineMidi.ensureSize(vf::core::engineMidiBytes);

    arp.prepare(defaultSampleRate);
    updateWavetables(defaultSampleRate);
    compileModulation();
    engine.prepare(defaultSampleRate);
    messageThreadHold.release();
}

VirenFluxProcessor::~VirenFluxProcessor()
{
    // Held until the members are gone; released when the hold itself, the first member, goes.
    messageThreadHold.hold();
}

const juce::String VirenFluxProcessor::getName() const
{
    return "VIREN FLUX";
}

void VirenFluxProcessor::prepareToPlay(double sampleRate, int)
{
    // Exact comparison on purpose: any change of rate, also to or from NaN, rebuilds the tables.
    if (!(sampleRate == tableRate))
    {
        const MessageThreadHold hold; // the tables are the message thread's
        updateWavetables(sampleRate);
    }
    engine.prepare(sampleRate);
    arp.prepare(sampleRate);
}

void VirenFluxProcessor::releaseResources() {}

double VirenFluxProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool VirenFluxProcessor::acceptsMidi() const
{
    return true;
}

bool VirenFluxProcessor::producesMidi() const
{
    return false;
}

bool VirenFluxProcessor::hasEditor() const
{
    return true;
}

int VirenFluxProcessor::getNumPrograms()
{
    return 1;
}

int VirenFluxProcessor::getCurrentProgram()
{
    return 0;
}

void VirenFluxProcessor::setCurrentProgram(int) {}

const juce::String VirenFluxProcessor::getProgramName(int)
{
    return {};
}

void VirenFluxProcessor::changeProgramName(int, const juce::String&) {}

bool VirenFluxProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           layouts.getMainInputChannelSet().isDisabled();
}

bool VirenFluxProcessor::isWavetableMissing() const noexcept
{
    return wavetableMissing.load(std::memory_order_relaxed);
}

ArpSettings VirenFluxProcessor::readArpSettings() const noexcept
{
    auto v = [this](size_t i) { return arpParams[i]->load(std::memory_order_relaxed); };

    ArpSettings s;
    s.mode = arpModeOfChoice(vf::dsp::truncateToInt(v(0)));
    s.rate = vf::dsp::truncateToInt(v(1), 0, 8);
    s.gate = percentClamp(v(2), 0.01f, 1.0f);
    s.swing = percentClamp(v(3), 0.0f, 1.0f);
    s.length = roundedClamp(v(4), 1, 16);
    s.pattern = vf::dsp::truncateToInt(v(5), 0, 6);
    s.octaves = roundedClamp(v(6), 1, 4);
    s.hold = v(7) >= 0.5f;
    s.xyAmount = percentClamp(v(8), 0.0f, 1.0f);
    s.scale = vf::dsp::truncateToInt(v(9), 0, 11);
    s.keyMode = vf::dsp::truncateToInt(v(10), 0, 1);
    s.key = vf::dsp::truncateToInt(v(11), 0, 11);
    return s;
}

std::vector<CapturedNote> VirenFluxProcessor::getCapturedNotes() const
{
    std::vector<CapturedNote> notes;
    const int count = juce::jmin(arp.capturedCount.load(), (int) vf::synth::ArpEngine::maxCaptured);
    if (count <= 0)
        return notes;

    notes.reserve((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        const uint32_t word = arp.captured[(size_t) i].load();
        CapturedNote n;
        n.note = (int) (word & 0xffu);
        n.velocity = (float) ((word >> 8) & 0xffu) / 127.0f;
        n.channel = juce::jlimit(1, 16, (int) ((word >> 16) & 0xffu));
        notes.push_back(n);
    }
    return notes;
}

std::atomic<float>* VirenFluxProcessor::findRawParameterValue(const juce::String& id) const
{
    return parameters.getRawParameterValue(id);
}

// Selecting the oscillators' wavetables and swapping their mip tables in.

void VirenFluxProcessor::updateWavetables(double sampleRate)
{
    // A rate that is not a positive number cannot size a table (nor key the cache): build for the
    // default rate, as callers without a rate do.
    const double rate = (std::isfinite(sampleRate) && sampleRate > 0.0) ? sampleRate : 48000.0;

    // Built (or shared) here, outside the callback lock, so the audio thread never waits on a build.
    auto tables = vf::synth::selectMipTables(extraState.oscTable, mipTables, tableRate, rate);
    wavetableMissing.store(vf::synth::anyMipTableMissing(tables), std::memory_order_relaxed);

    {
        const juce::ScopedLock lock(getCallbackLock());
        engine.setMipTables(tables[0].get(), tables[1].get(), tables[2].get());
        std::swap(tables, mipTables);
        tableRate = rate;
    }
    // tables now holds the previous set: a table no one else uses is freed here, after the lock.
}

// Compiling the extra state into the engine and the arpeggiator.

void VirenFluxProcessor::compileModulation()
{
    // Compiled beside the model in force, outside the lock: the lock covers a pointer store and
    // the sequencer's sixteen steps.
    engine.compileStandbyModel(extraState);
    const auto steps = extraState.step;

    const juce::ScopedLock lock(getCallbackLock());
    engine.installStandbyModel();
    arp.steps = steps;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VirenFluxProcessor();
}
