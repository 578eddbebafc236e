/*
 * Runs the rack on the audio for one chunk of a control block. process walks the slots in the
 * current order and mixes each in-line unit's wet output into the main pair. While the VIREN delay
 * or reverb will read it, the unit also runs on the send pair. The reverb adds its return to the
 * main pair, the order dip scales the main pair, and the delay runs last. Each slot's mix and fade
 * gains are filled into scratch just before that slot runs.
 */
#include "fx/FxRack.h"

#include "dsp/BlockRamp.h"

#include <algorithm>
#include <cmath>

namespace vf::synth
{
float pushReverbInput(FdnReverb& reverb, float left, float right) noexcept
{
    // The high-pass runs even before prepare has sized the ring; in that case its result is
    // dropped and 0 is returned.
    const double filtered = reverb.inputHighPass.process((left + right) * 0.5f);
    if (reverb.preDelayRing.empty())
        return 0.0f;
    auto* ring = reverb.preDelayRing.data();
    ring[reverb.preDelayWrite] = static_cast<float>(filtered);
    // This reads preDelaySamples behind the write position. The mask wrap works only because
    // prepare sizes the ring to a power of two. With a pre-delay of 0 it returns the sample just
    // written.
    const float delayed = ring[(reverb.preDelayWrite - reverb.preDelaySamples) & reverb.preDelayMask];
    reverb.preDelayWrite = (reverb.preDelayWrite + 1) & reverb.preDelayMask;
    return delayed;
}

bool FxRack::silenceIfBroken(int slot, float* left, float* right, int n) noexcept
{
    // A NaN or an infinity in a unit's state would stay there for good, or come round again and
    // again from a delay line: the unit starts again from silence. Any such sample makes the
    // chunk's sum one too.
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += left[i] + right[i];
    if (std::isfinite(sum))
        return false;
    resetUnit(slot);
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
    return true;
}

bool FxRack::takeFade(int slot, int n) noexcept
{
    if (fade[slot] < 0)
        return false;
    float* f = scratch[fadeGain];
    for (int i = 0; i < n; ++i)
        f[i] = std::min(1.0f, static_cast<float>(fade[slot] + i + 1) / static_cast<float>(fadeLength));
    fade[slot] += n;
    if (fade[slot] >= fadeLength)
        fade[slot] = -1;
    return true;
}

void FxRack::process(float* mainL, float* mainR, float* sendL, float* sendR, int n, int offset) noexcept
{
    // jassert checks this in debug builds; the clamps below bound the values in every build.
    jassert(offset >= 0 && n >= 0 && offset + n <= blockSize);
    offset = juce::jlimit(0, blockSize - 1, offset);
    n = juce::jlimit(0, blockSize - offset, n);
    if (n == 0)
        return;

    // While VIREN runs, the units also process the send pair for as long as something after
    // them consumes it.
    int sendConsumers = virenActive ? int(isActive(slotDelay)) + int(isActive(slotReverb)) : 0;
    const float* g = scratch[mixRamp];
    const float* f = scratch[fadeGain];

    for (int p = 0; p < numSlots; ++p)
    {
        const int s = order[p];
        // The delay is skipped here and run after the loop.
        if (s < 0 || s >= numSlots || s == slotDelay || !isActive(s))
            continue;

        dsp::fillBlockRamp(scratch[mixRamp], mix[s], mixTarget[s], n, offset);
        // The fade is taken before the branch, so a fading reverb also uses this chunk's fade
        // gains.
        const bool fading = takeFade(s, n);

        if (s == slotReverb)
        {
            processReverb(mainL, mainR, sendL, sendR, n, offset, fading);
            if (virenActive)
                --sendConsumers;
            continue;
        }

        // At full mix with no fade, the unit works directly on the buffers, with no copy and no
        // crossfade.
        const bool full = mix[s] >= 1.0f && mixTarget[s] >= 1.0f && !fading;
        const int rows = sendConsumers >= 1 ? 2 : 1;
        for (int row = 0; row < rows; ++row)
        {
            float* left = row == 0 ? mainL : sendL;
            float* right = row == 0 ? mainR : sendR;
            if (full)
            {
                processUnit(s, row, left, right, n);
                silenceIfBroken(s, left, right, n);
                continue;
            }

            float* wl = scratch[wetL];
            float* wr = scratch[wetR];
            for (int i = 0; i < n; ++i)
            {
                // Only the unit's input is faded; the dry signal in the crossfade below stays at
                // full level.
                wl[i] = fading ? left[i] * f[i] : left[i];
                wr[i] = fading ? right[i] * f[i] : right[i];
            }
            processUnit(s, row, wl, wr, n);
            silenceIfBroken(s, wl, wr, n);
            for (int i = 0; i < n; ++i)
            {
                left[i] += (wl[i] - left[i]) * g[i];
                right[i] += (wr[i] - right[i]) * g[i];
            }
        }
    }

    // The dip touches only the main pair before the delay, so the delay is fed the dipped signal.
    if (orderGain < 1.0f || orderGainTarget < 1.0f)
    {
        float* ramp = scratch[mixRamp];
        dsp::fillBlockRamp(ramp, orderGain, orderGainTarget, n, offset);
        for (int i = 0; i < n; ++i)
        {
            mainL[i] *= ramp[i];
            mainR[i] *= ramp[i];
        }
    }

    if (isActive(slotDelay))
        processDelay(mainL, mainR, sendL, sendR, n, offset);
}

void FxRack::processReverb(float* mainL, float* mainR, const float* sendL, const float* sendR, int n, int offset,
                           bool fading) noexcept
{
    const float* inL = virenActive ? sendL : mainL;
    const float* inR = virenActive ? sendR : mainR;
    const float* g = scratch[mixRamp];
    const float* f = scratch[fadeGain];
    if (reverb.skipSilentBlock(inL, inR, n))
        return; // silent input and tail: the reverb adds exact zeros
    float* ret = scratch[wetL];
    dsp::fillBlockRamp(ret, returnGain, returnGainTarget, n, offset);

    // After process clamps it, n is at most blockSize.
    double in[blockSize], wetLeft[blockSize], wetRight[blockSize];
    for (int i = 0; i < n; ++i)
    {
        const float l = fading ? inL[i] * f[i] : inL[i];
        const float r = fading ? inR[i] * f[i] : inR[i];
        in[i] = pushReverbInput(reverb, l, r);
    }
    reverb.processBlock(in, wetLeft, wetRight, n);
    double wetSum = 0.0; // as silenceIfBroken, for the reverb's double output
    for (int i = 0; i < n; ++i)
        wetSum += wetLeft[i] + wetRight[i];
    // A non-finite output resets the reverb, and it adds nothing for this chunk.
    if (!std::isfinite(wetSum))
    {
        resetUnit(slotReverb);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const float gain = ret[i] * g[i];
        // The reverb only adds to the main pair; it never scales the dry signal.
        mainL[i] += static_cast<float>(wetLeft[i]) * gain;
        mainR[i] += static_cast<float>(wetRight[i]) * gain;
    }
}

void FxRack::processDelay(float* mainL, float* mainR, const float* sendL, const float* sendR, int n,
                          int offset) noexcept
{
    dsp::fillBlockRamp(scratch[mixRamp], mix[slotDelay], mixTarget[slotDelay], n, offset);
    const bool fading = takeFade(slotDelay, n);
    const float* g = scratch[mixRamp];
    const float* f = scratch[fadeGain];

    float* outL = scratch[wetL];
    float* outR = scratch[wetR];
    float* inL = scratch[delayInL];
    float* inR = scratch[delayInR];
    for (int i = 0; i < n; ++i)
    {
        // The delay's output buffers start as a copy of the dry main pair.
        outL[i] = mainL[i];
        outR[i] = mainR[i];
        // With VIREN active, the send joins the delay input at a third of its level. Any fade
        // scales this input only.
        inL[i] = virenActive ? mainL[i] + sendL[i] / 3.0f : mainL[i];
        inR[i] = virenActive ? mainR[i] + sendR[i] / 3.0f : mainR[i];
        if (fading)
        {
            inL[i] *= f[i];
            inR[i] *= f[i];
        }
    }

    float* outChannels[2] = {outL, outR};
    float* inChannels[2] = {inL, inR};
    // These AudioBuffers refer to the scratch arrays, so nothing is allocated on the audio thread.
    juce::AudioBuffer<float> output(outChannels, 2, n);
    const juce::AudioBuffer<float> input(inChannels, 2, n);
    delay.process(output, input);
    silenceIfBroken(slotDelay, outL, outR, n);

    const bool full = mix[slotDelay] >= 1.0f && mixTarget[slotDelay] >= 1.0f && !fading;
    for (int i = 0; i < n; ++i)
    {
        mainL[i] = full ? outL[i] : mainL[i] + (outL[i] - mainL[i]) * g[i];
        mainR[i] = full ? outR[i] : mainR[i] + (outR[i] - mainR[i]) * g[i];
    }
}

void FxRack::processUnit(int slot, int row, float* left, float* right, int n) noexcept
{
    // Out-of-range rows or slots, and slots without units (the delay and the reverb), do nothing
    // here.
    if (row < 0 || row > 1 || slot < 0 || slot >= numSlots || !hasUnits(slot))
        return;
    units[row][slot]->process(left, right, n);
}
} // namespace vf::synth
