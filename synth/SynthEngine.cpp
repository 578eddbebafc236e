#include "synth/SynthEngine.h"

#include "records/GlidingParameter.h"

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
    std::array<bool, paramSlot::count> glides{};
    std::array<dsp::GlideScale, paramSlot::count> scales{};
    for (int i = 0; i < paramSlot::count; ++i)
        if ((binding->slots[(size_t) i] = parameterValue(ids[i])) != nullptr)
        {
            params->addParameterListener(ids[i], &binding->changes);
            const auto* parameter = params->getParameter(ids[i]);
            glides[(size_t) i] = glidesOnChange(parameter);
            scales[(size_t) i] = glideScaleOf(parameter);
        }
    binding->reader.bind(binding->slots.data(), &binding->changes.count, glides.data(), scales.data());

    binding->destinations.reserve(maxModDestinations);
    forEachModDestination([this](const juce::String& id, ModDestinationKind kind, int unit, int sub)
                          { addModDestination(id, kind, unit, sub); });
    const char* pans[] = {"osca_pan", "oscb_pan", "oscc_pan"};
    for (int k = 0; k < 3; ++k)
    {
        const int index = binding->ids.indexOf(pans[k]);
        panDestinations[k] = index < maxModDestinations ? index : -1;
    }

    voiceParams = std::make_unique<std::array<EngineParams, numVoices>>();
    tails = std::make_unique<std::array<VoiceTail, numTails>>();
    for (auto& m : *models)
        fillDefaultLfoTables(m.lfoTables);
}

SynthEngine::~SynthEngine()
{
    const auto& ids = engineParameterIds();
    for (int i = 0; i < paramSlot::count; ++i)
        if (binding->slots[(size_t) i] != nullptr)
            params->removeParameterListener(ids[i], &binding->changes);
}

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
    binding->reader.read(model->filterLevelFlag, p);
}

void SynthEngine::readParameters(EngineParams& p, EngineParamsReader::Step step) noexcept
{
    binding->reader.read(model->filterLevelFlag, p, step);
}

void SynthEngine::prepare(double newSampleRate)
{
    // A host that reports no usable rate would make infinite steps and out-of-range reads.
    sampleRate = std::isfinite(newSampleRate) && newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    voiceScratch.assign(voiceScratchSize, 0.0f);
    for (auto& side : spatial)
        side.prepare(sampleRate);
    fx.prepare(sampleRate);
    binding->reader.setGlideLengths(dsp::GlideLengths::at(sampleRate));
    move.generator.sampleRate = sampleRate;
    output.prepare(sampleRate);
    busScratch.assign(busScratchSize, 0.0f);
    for (auto& voice : voices)
    {
        voice.ampEnv.sampleRate = sampleRate;
        for (auto& env : voice.modEnv)
            env.sampleRate = sampleRate;
        // Sized once for the highest filter rate, so a switch to COMB never allocates.
        for (auto& filter : voice.filters)
            for (auto& channel : filter)
                channel.prepareComb(4.0 * sampleRate);
        for (auto& filter : voice.incoming.filters)
            for (auto& channel : filter)
                channel.prepareComb(4.0 * sampleRate);
    }
    for (auto& tail : *tails)
    {
        // Sized like the voices' lines, so handing a voice to a tail copies without allocating.
        tail.voice = Voice{};
        for (auto* filters : {&tail.voice.filters, &tail.voice.incoming.filters})
            for (auto& filter : *filters)
                for (auto& channel : filter)
                    channel.prepareComb(4.0 * sampleRate);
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
    for (auto& tail : *tails)
        tail.remaining = 0;
    noteStackCount = 0;
    controlPos = 0;
    binding->reader.settle();
    noiseState = 1;
    voiceCounter = 0;
    output.reset();
    resetSpatial();
    fx.reset();
    noteMotion.reset();
    move.restart();
    virenLevel = 1.0f;
    lastVirenOn = true;
    firstBlock = true;
}

void SynthEngine::resetSpatial() noexcept
{
    for (auto& side : spatial)
        side.reset();
}

void SynthEngine::setMipTables(const MipTable* a, const MipTable* b, const MipTable* c)
{
    mipTables[0] = a;
    mipTables[1] = b;
    mipTables[2] = c;
}

void SynthEngine::render(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, const EngineBlockInput& input)
{
    blockInput = input;
    bpm = input.tempo > 0.0 ? input.tempo : 120.0;
    const bool arpActive = input.arpActive;
    // The arpeggiator's lists count only while it plays; when it is off the point drops its offset.
    arpXyEvents = arpActive ? input.xyEvents : nullptr;
    arpXyEventCount = arpActive ? input.xyEventCount : 0;
    if (!arpActive)
        arpXy[0] = arpXy[1] = 0.0f;

    const int n = buffer.getNumSamples();
    buffer.clear();
    float* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer(0) : nullptr;
    float* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer(1) : nullptr;

    // A lone change of a value glides over one host block, as the points of an automation line
    // do (at most as long as the longest spacing of such points, 100 ms): it may be the first point
    // of a line, which would otherwise bend there.
    if (n > 0)
    {
        const int hostBlocks = (n + controlBlock - 1) / controlBlock;
        binding->reader.setLoneGlide(hostBlocks);
        fx.setLoneGlide(hostBlocks);
    }
    // A render that starts inside a control block takes new values at the next one.
    EngineParams p;
    readParameters(p, controlPos == 0 ? EngineParamsReader::Step::controlUpdate : EngineParamsReader::Step::blockStart);
    applyPlayModeChange(p);

    nextHeldNoteEvent = arpActive ? input.heldNotes : nullptr;
    heldNoteEventsEnd = nextHeldNoteEvent != nullptr ? nextHeldNoteEvent + input.heldNoteCount : nullptr;
    auto message = midi.cbegin();
    const auto messagesEnd = midi.cend();
    // Nothing writes p before the block's first control update (the notes and controllers only
    // read it), so that update may take it as read above when the render began with it.
    bool freshlyRead = controlPos == 0;

    for (int start = 0; start < n;)
    {
        // While the arpeggiator plays, the note motion follows the keys held, not the notes played.
        if (arpActive)
            takeHeldNoteEvents(start);

        for (; message != messagesEnd && (*message).samplePosition <= start; ++message)
            dispatchMidi(*message, p);

        const int nextMessage = message != messagesEnd ? (*message).samplePosition : n;
        const int len = std::min({n - start, controlBlock - controlPos, std::max(1, nextMessage - start)});

        if (controlPos == 0)
        {
            controlUpdate(p, start, freshlyRead);
            freshlyRead = false;
        }
        renderChunk(p, left, right, start, len);

        start += len;
        controlPos = (controlPos + len) % controlBlock;
    }

    if (!input.playing)
        ownBeats += n / sampleRate * bpm / 60.0;

    if (left != nullptr)
        output.limit(left, right, n);

    // Keys pressed or released after the last chunk start still reach the note motion before its
    // next control update, as the block's remaining XY steps reach the point.
    if (arpActive)
        takeHeldNoteEvents(std::numeric_limits<int>::max());
    consumeXyEvents(std::numeric_limits<int>::max());
    arpXyEvents = nullptr;
    arpXyEventCount = 0;

    publishUiSnapshot();
}

void SynthEngine::controlUpdate(EngineParams& p, int blockOffset, bool freshlyRead) noexcept
{
    // A value set since the block's read reaches the record at the next control update.
    if (!freshlyRead)
        readParameters(p, EngineParamsReader::Step::controlUpdate);

    const double beatPos = blockInput.playing ? blockInput.beats : ownBeats;
    const double beatsPerSecond = bpm / 60.0;
    const double bars = (blockOffset / sampleRate * beatsPerSecond + beatPos) * 0.25;
    const double lfoBeats = (blockOffset + controlBlock) / sampleRate * beatsPerSecond + beatPos;

    // The VIREN point: the knobs held inside the pad for the moving figure, MOVE, the note motion.
    const VirenPointSettings pointSettings{p.virenOn,  p.virenX,   p.virenY,     p.moveMode, p.moveSpeed, p.moveRadius,
                                           p.moveSync, p.moveNote, p.motionMode, p.delayOn,  bpm};
    // While the VIREN delay sounds, the point follows the delay's own MOVE figure.
    const dsp::MoveGenerator::Point delayMove{fx.virenDelay().moveX, fx.virenDelay().moveY};
    const bool delaySounds = fx.mixTargetOf(FxRack::slotDelay) > 0.0f;
    VirenPoint point = virenPointWithMove(pointSettings, bars, move, delaySounds ? &delayMove : nullptr);
    addNoteMotion(point, pointSettings, noteMotion, sampleRate);

    // The modulation adds its offsets to the point after the margins were applied.
    const double knobX = p.virenX, knobY = p.virenY;
    {
        const StageSection section(stageClock, EngineStage::modulation);
        updateLfos(p, lfoBeats);
    }
    point.x += p.virenX - knobX;
    point.y += p.virenY - knobY;

    if (firstBlock)
    {
        virenLevel = p.virenOn ? 1.0f : 0.0f;
        lastVirenOn = p.virenOn;
        firstBlock = false;
    }
    // Switched on from silence: start from a clean state rather than from old tails.
    if (p.virenOn && !lastVirenOn && virenLevel <= 0.0f)
    {
        resetSpatial();
        fx.reset();
    }
    lastVirenOn = p.virenOn;

    const bool virenActive = p.virenOn || virenLevel > 0.0f;
    {
        const StageSection section(stageClock, EngineStage::effects);
        fx.update(model->fxOrder, virenActive, (float) p.space, bpm, bars, modulatedEffects, modulatedEffectCount);
    }

    if (blockInput.arpActive)
    {
        consumeXyEvents(blockOffset);
        point.x += arpXy[0];
        point.y += arpXy[1];
    }

    if (virenActive)
    {
        const StageSection section(stageClock, EngineStage::spatial);
        bool unison = false;
        for (const auto& osc : p.osc)
            unison = unison || (osc.on && osc.unison > 1);
        placeVirenSides(spatial[0], spatial[1], point, virenSideWidth(p.unisonSpread, unison));
    }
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

    {
        const StageSection section(stageClock, EngineStage::voices);
        renderSoundingVoices(bus(dryLeft), bus(dryRight), bus(sideASum), bus(sideBSum), len, blockStart, dryNeeded,
                             spatialNeeded);
        renderTails(bus(dryLeft), bus(dryRight), bus(sideASum), bus(sideBSum), len, blockStart, dryNeeded,
                    spatialNeeded);
    }
    {
        const StageSection section(stageClock, EngineStage::spatial);
        if (spatialNeeded)
            for (int side = 0; side < 2; ++side)
                spatial[side].process(bus(side == 0 ? sideASum : sideBSum), len, controlPos, bus(mainLeft),
                                      bus(mainRight), bus(sendLeft), bus(sendRight));
        // A NaN or an infinity in the renderers' lines would stay there for good: they start
        // again from silence (the last sample tells).
        if (spatialNeeded && !std::isfinite(bus(mainLeft)[len - 1] + bus(mainRight)[len - 1] + bus(sendLeft)[len - 1] +
                                            bus(sendRight)[len - 1]))
        {
            resetSpatial();
            for (int b : {mainLeft, mainRight, sendLeft, sendRight})
                std::fill_n(bus(b), len, 0.0f);
        }
        crossfadeViren(p, len);
    }
    {
        const StageSection section(stageClock, EngineStage::effects);
        fx.process(bus(mainLeft), bus(mainRight), bus(sendLeft), bus(sendRight), len, controlPos);
    }

    if (blockStart)
        output.setGainTarget(p.outGain, gainModulated);
    if (left != nullptr)
    {
        juce::FloatVectorOperations::add(left + start, bus(mainLeft), len);
        if (right != nullptr)
            juce::FloatVectorOperations::add(right + start, bus(mainRight), len);
        output.process(left + start, right != nullptr ? right + start : nullptr, len);
    }
}

void SynthEngine::renderTails(float* dryLeftSum, float* dryRightSum, float* sideASum, float* sideBSum, int len,
                              bool blockStart, bool dryNeeded, bool spatialNeeded) noexcept
{
    float* voiceLeft = voiceScratch.data();
    float* voiceRight = voiceLeft + controlBlock;
    float* sideA = busScratch.data() + voiceSideA * controlBlock;
    float* sideB = busScratch.data() + voiceSideB * controlBlock;
    for (auto& tail : *tails)
    {
        if (tail.remaining <= 0)
            continue;
        if (!tail.voice.isSounding())
        {
            tail.remaining = 0;
            continue;
        }
        std::fill_n(voiceLeft, 2 * controlBlock, 0.0f);
        renderVoice(tail.voice, tail.params, voiceLeft, voiceRight, sideA, sideB, len, blockStart);
        if (silenceIfBroken(tail.voice, voiceLeft, voiceRight, sideA, sideB, len, dryNeeded, spatialNeeded))
        {
            tail.remaining = 0;
            continue;
        }
        for (int i = 0; i < len; ++i)
        {
            const float g = (float) std::max(0, tail.remaining - i - 1) / (float) tail.length;
            voiceLeft[i] *= g;
            voiceRight[i] *= g;
            sideA[i] *= g;
            sideB[i] *= g;
        }
        if (dryNeeded)
        {
            juce::FloatVectorOperations::add(dryLeftSum, voiceLeft, len);
            juce::FloatVectorOperations::add(dryRightSum, voiceRight, len);
        }
        if (spatialNeeded)
        {
            juce::FloatVectorOperations::add(sideASum, sideA, len);
            juce::FloatVectorOperations::add(sideBSum, sideB, len);
        }
        tail.remaining = std::max(0, tail.remaining - len);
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

    // Settled at either end, the fade leaves the level where it is: fully on touches nothing,
    // fully off passes the dry pair and silences the sends.
    if (p.virenOn && virenLevel >= 1.0f)
        return;
    if (!p.virenOn && virenLevel <= 0.0f)
    {
        std::copy(dryL, dryL + len, mainL);
        std::copy(dryR, dryR + len, mainR);
        std::fill_n(sendL, len, 0.0f);
        std::fill_n(sendR, len, 0.0f);
        return;
    }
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
} // namespace vf::synth
