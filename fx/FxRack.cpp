/*
 * Sets up and drives the rack's control side. The constructor makes both rows of in-line units,
 * binds every table parameter to the glide values and listens for changes. prepare sizes the
 * units, delay and reverb for the rate. update runs once per control block: it loads values, steps
 * the order and the mixes, updates the units and derives the reverb return gain. reset arms
 * firstUpdate, so the next update takes everything without ramps.
 */
#include "fx/FxRack.h"

#include "dsp/PowerOfTwo.h"
#include "records/GlidingParameter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace vf::synth
{
float lookupModulatedValue(const dsp::ModulatedValue* list, int count, const std::atomic<float>* parameter) noexcept
{
    if (parameter == nullptr)
        return 0.0f;
    for (int i = 0; i < count; ++i)
        if (list[i].param == parameter)
            return list[i].value;
    return parameter->load(std::memory_order_relaxed);
}

const char* FxRack::parameterId(int index) noexcept
{
    // Composed once, on first use (the runtime guards the initialisation), and kept.
    static const auto ids = []
    {
        std::array<std::string, numParameters> table;
        int i = 0;
        for (const char* suffix : {"_on", "_mix"})
            for (const auto* unit : fxUnits)
                table[(size_t) i++] = std::string("fx_") + unit->key + suffix;
        for (const auto* unit : fxUnits)
            for (const auto& row : unit->rows)
                table[(size_t) i++] = row.id;
        return table;
    }();
    return index >= 0 && index < numParameters ? ids[(size_t) index].c_str() : "";
}

FxRack::FxRack(juce::AudioProcessorValueTreeState& parameters) : tree(parameters)
{
    // Both rows of a slot get their own unit from the same factory. Slots without a factory, the
    // delay and the reverb, keep null units.
    for (int slot = 0; slot < numSlots; ++slot)
        if (fxUnits[slot]->create != nullptr)
            for (auto& row : units)
                row[slot] = fxUnits[slot]->create();

    bool glides[numParameters] = {};
    for (int i = 0; i < numParameters; ++i)
        if ((params[i] = parameters.getRawParameterValue(parameterId(i))) != nullptr)
        {
            parameters.addParameterListener(parameterId(i), &changes);
            // The VIREN delay takes its times as they come: it crossfades a large change and
            // glides a small one itself.
            glides[i] = glidesOnChange(parameters.getParameter(parameterId(i))) && i != delayTime && i != delayTimeR;
        }
    values.bind(params, glides, numParameters);
    values.setGlideLengths(dsp::GlideLengths::at(sampleRate));
}

FxRack::~FxRack()
{
    for (int i = 0; i < numParameters; ++i)
        if (params[i] != nullptr)
            tree.removeParameterListener(parameterId(i), &changes);
}

void FxRack::loadValues() noexcept
{
    // The count is read before the values are loaded. A change that lands during the load
    // therefore moves the count again and is loaded on the next block.
    const uint32_t count = changes.count.load(std::memory_order_acquire);
    if (!valuesLoaded)
    {
        // The first load takes the values as they are.
        values.jumpToSources();
        valuesLoaded = true;
    }
    // Otherwise, no parameter set since the last load: the values are those loaded then.
    else if (count != valuesCount)
        values.load();
    valuesCount = count;
    values.advance();
    // The first update after a reset sets everything without ramps.
    if (firstUpdate)
        values.settle();
}

void FxRack::prepare(double rate)
{
    // A rate of 0 or less falls back to 48 kHz, so the lengths derived below never come out zero
    // or negative.
    sampleRate = rate > 0.0 ? rate : 48000.0;

    for (int slot = 0; slot < numSlots; ++slot)
        settleBeforeReset(slot);
    for (auto& row : units)
        for (auto& unit : row)
            if (unit != nullptr)
                unit->prepare(sampleRate);

    delay.prepare(sampleRate);
    reverb.prepare(sampleRate);
    reverb.sampleRate = sampleRate;
    designHighPass150(reverb.inputHighPass, sampleRate);
    // Room for the longest pre-delay (200 ms) with a margin.
    const int ringSize = dsp::powerOfTwoAtLeast(0.21 * sampleRate + 4.0);
    reverb.preDelayRing.assign(static_cast<size_t>(ringSize), 0.0f);
    reverb.preDelayMask = ringSize - 1;
    reverb.setParameters(ReverbSettings{});
    reverb.reset();

    // The fade-in lasts 10 ms, which is 480 samples at 48 kHz. It is never below 1 because
    // takeFade divides by it.
    fadeLength = std::max(1, static_cast<int32_t>(std::lround(0.01 * sampleRate)));
    values.setGlideLengths(dsp::GlideLengths::at(sampleRate));
    values.settle();
    reset();
}

void FxRack::reset() noexcept
{
    for (int slot = 0; slot < numSlots; ++slot)
        settleBeforeReset(slot);
    for (auto& row : units)
        for (auto& unit : row)
            if (unit != nullptr)
                unit->reset();
    delay.reset();
    reverb.reset();
    // The next update takes the order, mixes and return gain without ramps. Setting every fade to
    // -1 ends any running fade.
    firstUpdate = true;
    std::fill(std::begin(fade), std::end(fade), -1);
}

// Unmodulated values come from the glide values rather than the parameter's live atomic, so every
// read in one update sees the values loaded at its start.
float FxRack::read(int index, const dsp::ModulatedValue* modulated, int count) const noexcept
{
    // lookupModulatedValue, with the value loaded at the update's start.
    const std::atomic<float>* parameter = params[index];
    if (parameter == nullptr)
        return 0.0f;
    for (int i = 0; i < count; ++i)
        if (modulated[i].param == parameter)
            return modulated[i].value;
    return values.value(index).load(std::memory_order_relaxed);
}

void FxRack::update(const int32_t (&newOrder)[numSlots], bool viren, float space, double tempo, double bars,
                    const dsp::ModulatedValue* modulated, int modulatedCount) noexcept
{
    virenActive = viren;
    loadValues();
    updateOrder(newOrder);
    updateMixes(modulated, modulatedCount);
    updateUnits(tempo, bars, modulated, modulatedCount);

    // For example, space 15 gives a return of 0.5, and space 60 or more reaches the cap of 2.
    // Without VIREN the return is 1.
    const float returnTarget = virenActive ? std::min(space / 30.0f, 2.0f) : 1.0f;
    // The ramp runs from the previous block's target to the new one; the first update starts at
    // the target.
    returnGain = firstUpdate ? returnTarget : returnGainTarget;
    returnGainTarget = returnTarget;

    firstUpdate = false;
}

void FxRack::updateOrder(const int32_t (&newOrder)[numSlots]) noexcept
{
    const auto sameAsOrder = [this](const int32_t(&other)[numSlots])
    { return std::equal(std::begin(other), std::end(other), std::begin(order)); };

    if (firstUpdate)
    {
        std::copy(std::begin(newOrder), std::end(newOrder), std::begin(pendingOrder));
        std::copy(std::begin(newOrder), std::end(newOrder), std::begin(order));
        orderGain = orderGainTarget = 1.0f;
        return;
    }

    // A new order dips the main pair to silence over eight blocks, swaps there and comes back.
    if (!sameAsOrder(newOrder))
        std::copy(std::begin(newOrder), std::end(newOrder), std::begin(pendingOrder));
    // For example, a new order with the gain at 1 sets the target to 0.875, and the gain then
    // steps down 0.125 per block. After eight blocks it reaches 0, the order swaps, and the gain
    // climbs back over eight more blocks. A further change during the dip only replaces
    // pendingOrder.
    orderGain = orderGainTarget;
    if (orderGain <= 0.0f && !sameAsOrder(pendingOrder))
        std::copy(std::begin(pendingOrder), std::end(pendingOrder), std::begin(order));
    if (!sameAsOrder(pendingOrder))
        orderGainTarget = std::max(0.0f, orderGain - 0.125f);
    else
        orderGainTarget = std::min(1.0f, orderGain + 0.125f);
}

void FxRack::updateMixes(const dsp::ModulatedValue* modulated, int count) noexcept
{
    // A mix crosses its whole range in 10 ms at most.
    const auto step = static_cast<float>(blockSize / (0.01 * sampleRate));

    for (int s = 0; s < numSlots; ++s)
    {
        // An off switch (a value below 0.5) or a missing parameter sends the target to 0.
        const bool on = read(firstOn + s, modulated, count) >= 0.5f;
        const float target = on ? read(firstMix + s, modulated, count) / 100.0f : 0.0f;

        if (firstUpdate)
        {
            mix[s] = mixTarget[s] = target;
            continue;
        }

        mix[s] = mixTarget[s];
        mixTarget[s] = mix[s] + juce::jlimit(-step, step, target - mix[s]);

        // When a slot starts to sound from silence, its units restart from cleared state, and
        // units marked fadesIn also ramp their input over fadeLength.
        if (mix[s] <= 0.0f && mixTarget[s] > 0.0f)
        {
            fade[s] = fxUnits[s]->fadesIn ? 0 : -1;
            resetUnit(s);
        }
    }
}

void FxRack::resetUnit(int slot) noexcept
{
    settleBeforeReset(slot);
    if (hasUnits(slot))
        for (auto& row : units)
            row[slot]->reset();
    else if (slot == slotDelay)
        delay.reset();
    else if (slot == slotReverb)
        reverb.reset();
}

} // namespace vf::synth
