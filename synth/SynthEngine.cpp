#include "synth/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vf::synth
{
namespace
{
constexpr double defaultSampleRate = 48000.0;
constexpr double virenFadeSeconds = 0.02;

// The 32-sample buses of busScratch, in order.
enum Bus
{
    mainLeft,
    mainRight,
    sendLeft,
    sendRight,
    sideASum,
    sideBSum,
    voiceSideA,
    voiceSideB,
    dryLeft,
    dryRight,
    numBuses
};

constexpr int voiceScratchSize = 256;
constexpr int busScratchSize = numBuses * SynthEngine::controlBlock;
} // namespace

SynthEngine::SynthEngine(juce::AudioProcessorValueTreeState& parameters) :
    params(&parameters),
    voiceScratch(voiceScratchSize, 0.0f),
    binding(std::make_unique<Binding>()),
    fx(parameters),
    busScratch(busScratchSize, 0.0f)
{
    const auto& ids = engineParameterIds();
    for (int i = 0; i < paramSlot::count; ++i)
        binding->slots[(size_t) i] = parameterValue(ids[i]);

    binding->destinations.reserve(maxModDestinations);
    forEachModDestination([this](const juce::String& id, ModDestinationKind kind, int unit, int sub)
                          { addModDestination(id, kind, unit, sub); });

    voiceParams = std::make_unique<std::array<EngineParams, numVoices>>();
    fillDefaultLfoTables(lfoTables);
}

SynthEngine::~SynthEngine() = default;

void SynthEngine::addModDestination(const juce::String& id, ModDestinationKind kind, int unit, int sub)
{
    jassert(binding->destinations.size() < (size_t) maxModDestinations);
    ModDestination d;
    d.parameter = params->getParameter(id);
    d.kind = kind;
    d.unit = unit;
    d.sub = sub;
    d.value = parameterValue(id);
    binding->destinations.push_back(d);
    binding->ids.add(id);
}

std::atomic<float>* SynthEngine::parameterValue(const juce::String& id) const
{
    return params->getRawParameterValue(id);
}

juce::StringArray SynthEngine::modDestinationIds() const
{
    return binding->ids;
}

int SynthEngine::destinationCount() const noexcept
{
    return (int) binding->destinations.size();
}

void SynthEngine::readParameters(EngineParams& p) const noexcept
{
    readEngineParams(binding->slots.data(), filterLevelFlag, p);
}

void SynthEngine::prepare(double newSampleRate)
{
    // A host that reports no usable rate would make infinite steps and out-of-range reads.
    sampleRate = std::isfinite(newSampleRate) && newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    voiceScratch.assign(voiceScratchSize, 0.0f);
    fx.prepare(sampleRate);
    output.prepare(sampleRate);
    busScratch.assign(busScratchSize, 0.0f);
    for (auto& voice : voices)
    {
        voice.ampEnv.sampleRate = sampleRate;
        for (auto& env : voice.modEnv)
            env.sampleRate = sampleRate;
    }
    reset();
}

void SynthEngine::reset()
{
    for (auto& voice : voices)
    {
        voice.ampEnv.stage = EnvelopeStage::Idle;
        voice.ampEnv.level = 0.0f;
        voice.note = -1;
        voice.held = false;
    }
    noteStackCount = 0;
    controlPos = 0;
    noiseState = 1;
    voiceCounter = 0;
    output.reset();
    fx.reset();
    virenLevel = 1.0f;
    lastVirenOn = true;
    firstBlock = true;
}

void SynthEngine::setHostPosition(double tempo, double beats, bool playing)
{
    bpm = tempo > 0.0 ? tempo : 120.0;
    hostBeats = beats;
    hostPlaying = playing;
}

void SynthEngine::setMipTables(const MipTable* a, const MipTable* b, const MipTable* c)
{
    mipTables[0] = a;
    mipTables[1] = b;
    mipTables[2] = c;
}

void SynthEngine::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int n = buffer.getNumSamples();
    buffer.clear();
    float* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer(0) : nullptr;
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : nullptr;

    EngineParams p;
    readParameters(p);
    applyPlayModeChange(p);

    auto message = midi.cbegin();
    const auto messagesEnd = midi.cend();

    for (int start = 0; start < n;)
    {
        // While the arpeggiator plays, the note motion takes its held keys from heldNoteEvents here.
        for (; message != messagesEnd && (*message).samplePosition <= start; ++message)
            dispatchMidi(*message, p);

        const int nextMessage = message != messagesEnd ? (*message).samplePosition : n;
        const int len = std::min({n - start, controlBlock - controlPos, std::max(1, nextMessage - start)});

        if (controlPos == 0)
            controlUpdate(p, start);
        renderChunk(p, left, right, start, len);

        start += len;
        controlPos = (controlPos + len) % controlBlock;
    }

    if (!hostPlaying)
        ownBeats += n / sampleRate * bpm / 60.0;

    if (left != nullptr)
        output.limit(left, right, n);

    consumeXyEvents(std::numeric_limits<int>::max());
    arpXyEvents = nullptr;
    arpXyEventCount = 0;

    publishUiSnapshot();
}

void SynthEngine::applyPlayModeChange(const EngineParams& p) noexcept
{
    if (p.playMode == lastPlayMode)
        return;

    noteStackCount = 0;
    if (p.playMode != 0)
    {
        // Keys held under the old mode seed the mono stack, oldest at the bottom.
        std::pair<uint64_t, int> held[numVoices];
        int count = 0;
        for (const auto& voice : voices)
            if (voice.held && voice.note >= 0)
                held[count++] = {voice.serial, voice.note};
        std::sort(held, held + count);
        for (int i = 0; i < count && noteStackCount < (int) std::size(noteStack); ++i)
            noteStack[noteStackCount++] = held[i].second;
    }
    lastPlayMode = p.playMode;
}

void SynthEngine::dispatchMidi(const juce::MidiMessageMetadata& message, const EngineParams& p) noexcept
{
    if (message.numBytes < 1)
        return;
    const int status = message.data[0];
    const int channel = status >= 0xF0 ? 1 : (status & 0x0F) + 1;
    const int d1 = message.numBytes > 1 ? message.data[1] : 0;
    const int d2 = message.numBytes > 2 ? message.data[2] : 0;

    switch (status & 0xF0)
    {
    case 0x90:
        if (d2 > 0)
        {
            noteOn(channel, d1, (float) d2 / 127.0f, p);
            break;
        }
        noteOff(channel, d1, 0.0f, p);
        break;
    case 0x80:
        noteOff(channel, d1, (float) d2 / 127.0f, p);
        break;
    case 0xB0:
        if (d1 == 120 || d1 == 123)
            allNotesOff();
        else if (d1 == 1)
            modWheel = (float) d2 / 127.0f;
        else if (d1 == 74)
            slide = channelSlide[channel] = (float) d2 / 127.0f;
        break;
    case 0xE0:
        pitchBend = channelBend[channel] = juce::jlimit(-1.0f, 1.0f, (float) (d2 * 128 + d1 - 8192) / 8191.0f);
        break;
    case 0xD0:
        channelPressure = channelPressures[channel] = (float) d1 / 127.0f;
        break;
    case 0xA0:
        for (auto& voice : voices)
            if (voice.held && voice.note == d1)
                voice.pressure = (float) d2 / 127.0f;
        break;
    default:
        break;
    }
}

void SynthEngine::allNotesOff() noexcept
{
    noteStackCount = 0;
    for (auto& voice : voices)
    {
        voice.held = false;
        voice.ampEnv.beginRelease();
        for (auto& env : voice.modEnv)
            env.beginRelease();
    }
}

void SynthEngine::controlUpdate(EngineParams& p, int blockOffset) noexcept
{
    readParameters(p);

    const double beatPos = hostPlaying ? hostBeats : ownBeats;
    const double beatsPerSecond = bpm / 60.0;
    const double bars = (blockOffset / sampleRate * beatsPerSecond + beatPos) * 0.25;
    const double lfoBeats = (blockOffset + controlBlock) / sampleRate * beatsPerSecond + beatPos;

    updateLfos(p, lfoBeats);

    if (firstBlock)
    {
        virenLevel = p.virenOn ? 1.0f : 0.0f;
        lastVirenOn = p.virenOn;
        firstBlock = false;
    }
    // Switched on from silence: start the effects from a clean state rather than from old tails.
    if (p.virenOn && !lastVirenOn && virenLevel <= 0.0f)
        fx.reset();
    lastVirenOn = p.virenOn;

    fx.update(fxOrder, p.virenOn || virenLevel > 0.0f, (float) p.space, bpm, bars, modulatedEffects,
              modulatedEffectCount);

    if (arpActive)
        consumeXyEvents(blockOffset);
}

void SynthEngine::consumeXyEvents(int upToOffset) noexcept
{
    if (arpXyEvents == nullptr)
        return;
    while (arpXyEventCount > 0 && arpXyEvents->sampleOffset <= upToOffset)
    {
        arpXy[0] = arpXyEvents->x;
        arpXy[1] = arpXyEvents->y;
        ++arpXyEvents;
        --arpXyEventCount;
    }
}

void SynthEngine::renderChunk(const EngineParams& p, float* left, float* right, int start, int len) noexcept
{
    auto bus = [this](int index) { return busScratch.data() + index * controlBlock; };
    for (int b : {mainLeft, mainRight, sendLeft, sendRight, sideASum, sideBSum, dryLeft, dryRight})
        std::fill_n(bus(b), len, 0.0f);

    const bool spatialNeeded = p.virenOn || virenLevel > 0.0f;
    const bool dryNeeded = !(p.virenOn && virenLevel >= 1.0f);
    const bool blockStart = controlPos == 0;

    float* voiceLeft = voiceScratch.data();
    float* voiceRight = voiceLeft + controlBlock;
    for (int v = 0; v < numVoices; ++v)
    {
        Voice& voice = voices[(size_t) v];
        if (!voice.isSounding())
            continue;
        std::fill_n(voiceLeft, 2 * controlBlock, 0.0f);
        renderVoice(voice, (*voiceParams)[(size_t) v], voiceLeft, voiceRight, bus(voiceSideA), bus(voiceSideB), len,
                    blockStart);
        if (dryNeeded)
        {
            juce::FloatVectorOperations::add(bus(dryLeft), voiceLeft, len);
            juce::FloatVectorOperations::add(bus(dryRight), voiceRight, len);
        }
        if (spatialNeeded)
        {
            juce::FloatVectorOperations::add(bus(sideASum), bus(voiceSideA), len);
            juce::FloatVectorOperations::add(bus(sideBSum), bus(voiceSideB), len);
        }
    }
    // The spatial renderers place the side sums into the main and send buses here.

    crossfadeViren(p, len);
    fx.process(bus(mainLeft), bus(mainRight), bus(sendLeft), bus(sendRight), len, controlPos);

    if (left != nullptr)
    {
        juce::FloatVectorOperations::add(left + start, bus(mainLeft), len);
        if (right != nullptr)
            juce::FloatVectorOperations::add(right + start, bus(mainRight), len);
        if (blockStart)
            output.setGainTarget(p.outGain, gainModulated);
        output.process(left + start, right != nullptr ? right + start : nullptr, len, controlPos);
    }
}

void SynthEngine::crossfadeViren(const EngineParams& p, int len) noexcept
{
    float* const b = busScratch.data();
    float* mainL = b + mainLeft * controlBlock;
    float* mainR = b + mainRight * controlBlock;
    float* sendL = b + sendLeft * controlBlock;
    float* sendR = b + sendRight * controlBlock;
    const float* dryL = b + dryLeft * controlBlock;
    const float* dryR = b + dryRight * controlBlock;

    const float step = (float) (1.0 / (virenFadeSeconds * sampleRate));
    for (int i = 0; i < len; ++i)
    {
        virenLevel = p.virenOn ? std::min(1.0f, virenLevel + step) : std::max(0.0f, virenLevel - step);
        const float level = virenLevel;
        if (level >= 1.0f)
            continue;
        if (level <= 0.0f)
        {
            mainL[i] = dryL[i];
            mainR[i] = dryR[i];
            sendL[i] = sendR[i] = 0.0f;
        }
        else
        {
            mainL[i] = dryL[i] + (mainL[i] - dryL[i]) * level;
            mainR[i] = dryR[i] + (mainR[i] - dryR[i]) * level;
            sendL[i] *= level;
            sendR[i] *= level;
        }
    }
}

void SynthEngine::publishUiSnapshot() noexcept
{
    EngineUiSnapshot& s = uiSnapshot.back();

    int count = 0;
    const Voice* newest = nullptr;
    for (const auto& voice : voices)
    {
        if (!voice.isSounding())
            continue;
        auto& view = s.voices[count++];
        view.note = voice.note;
        view.velocity = voice.velocity;
        if (newest == nullptr || voice.serial > newest->serial)
            newest = &voice;
    }
    s.voiceCount = count;

    for (int j = 0; j < numLfos; ++j)
    {
        const LfoPhase& lfo = lfoGlobalFlags[j] || newest == nullptr ? globalLfo[j] : newest->lfo[j];
        s.lfo[j] = (float) lfo.cyclePosition();
    }

    if (newest != nullptr)
    {
        std::copy(std::begin(newest->destValue), std::end(newest->destValue), s.destValue);
        std::copy(std::begin(newest->destModulated), std::end(newest->destModulated), s.destModulated);
    }
    else
    {
        const int registered = destinationCount();
        for (int j = 0; j < maxModDestinations; ++j)
        {
            const bool global = j < registered && isGlobalKind(binding->destinations[(size_t) j].kind);
            s.destValue[j] = global ? globalDestValue[j] : 0.0f;
            s.destModulated[j] = global && globalDestModulated[j];
        }
    }

    uiSnapshot.publish();
}

// Voice seams: the voice allocation, the voice start and the voice render fill these in.

void SynthEngine::noteOn(int, int, float, const EngineParams&) noexcept {}

void SynthEngine::noteOff(int, int, float, const EngineParams&) noexcept {}

void SynthEngine::renderVoice(Voice&, EngineParams&, float*, float*, float*, float*, int, bool) noexcept {}
} // namespace vf::synth
