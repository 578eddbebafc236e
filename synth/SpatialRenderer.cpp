#include "synth/SpatialRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vf::synth
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr float halfPi = 1.57079632679f;
// Head radius 0.09 m, sound at 343 m/s: seconds of interaural delay per unit of (sin theta + theta).
constexpr float itdSecondsPerRadian = 0.00026239067665301263f;
// The smoothing's time constant in seconds.
constexpr double smoothingSeconds = 0.0005;
// The air state's rest below which it is taken as silent (about -600 dB).
constexpr float airSilence = 1.0e-30f;

void clearLine(SpatialRenderer::EarDelay& line) noexcept
{
    std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
    line.writeIndex = 0;
}

/** Reads `delay` samples behind the write position (linear interpolation), then writes x. */
float delayEar(SpatialRenderer::EarDelay& line, float x) noexcept
{
    const int length = static_cast<int>(line.buffer.size());
    if (length == 0)
        return x;
    const float readPos = static_cast<float>(line.writeIndex) - line.delay;
    const float whole = std::floor(readPos);
    const float frac = readPos - whole;
    // The delay stays within the line, so one wrap brings the read position back into it.
    int i0 = static_cast<int>(whole);
    if (i0 < 0)
        i0 += length;
    const int i1 = i0 + 1 == length ? 0 : i0 + 1;
    const float out =
        line.buffer[static_cast<size_t>(i0)] * (1.0f - frac) + line.buffer[static_cast<size_t>(i1)] * frac;
    line.buffer[static_cast<size_t>(line.writeIndex)] = x;
    line.writeIndex = line.writeIndex + 1 == length ? 0 : line.writeIndex + 1;
    return out;
}

float lerp(float from, float to, float t) noexcept
{
    return from + (to - from) * t;
}
} // namespace

void SpatialRenderer::prepare(double rate)
{
    placeRate = sampleRate = rate;
    const auto length = static_cast<size_t>(std::ceil(rate * 0.002)) + 4; // 2 ms and the interpolator's reach
    for (auto* line : {&left, &right})
    {
        line->buffer.assign(length, 0.0f);
        line->writeIndex = 0;
        line->delay = 1.0f;
        line->sampleRate = rate;
    }
    reset();
}

void SpatialRenderer::reset() noexcept
{
    std::fill(std::begin(history), std::end(history), 0.0f);
    historyPos = 0;
    clearLine(left);
    clearLine(right);
    filtersMade = false;
    smoothStarted = false;
    airState[0] = airState[1] = 0.0f;
    silentRun = std::numeric_limits<int>::max();
    curStale = nextStale = false;
}

bool SpatialRenderer::silent() const noexcept
{
    // The history holds the last 32 inputs; the ear lines take the filtered history.
    const auto lineLength = static_cast<int>(std::max(left.buffer.size(), right.buffer.size()));
    return silentRun - blockLength >= lineLength && airState[0] == 0.0f && airState[1] == 0.0f;
}

void SpatialRenderer::place(double x, double d) noexcept
{
    blockStart = 0;
    if (smoothStarted)
    {
        const double a = std::exp(-blockLength / (placeRate * smoothingSeconds));
        xSmooth += (x - xSmooth) * (1.0 - a);
        dSmooth += (d - dSmooth) * (1.0 - a);
    }
    else
    {
        xSmooth = x;
        dSmooth = d;
    }

    previous = current;
    x = xSmooth;
    d = dSmooth;
    // The far ear loses up to 6 dB.
    current.leftEar = static_cast<float>(x > 0.0 ? 1.0 - std::abs(x) / 2.0 : 1.0);
    current.rightEar = static_cast<float>(x < 0.0 ? 1.0 - std::abs(x) / 2.0 : 1.0);
    const double spread = 2.0 * d + 1.0;
    current.main = static_cast<float>(d >= 0.3 ? 1.35 * spread * (1.0 - 0.85 * d) / spread
                                               : 1.35 * spread * 0.465625 *
                                                     std::pow(10.0, ((0.3 - std::max(d, 0.0)) * 2.0 / 0.3) / 20.0));
    current.send = static_cast<float>((d + 1.0) * spread);
    const double airCutoff = std::min(0.45 * placeRate, 20000.0 * std::pow(0.2, d));
    current.air = static_cast<float>(1.0 - std::exp(-2.0 * pi * airCutoff / placeRate));

    if (!smoothStarted)
        previous = current;
    smoothStarted = true;
}

void SpatialRenderer::placeNextFilters() noexcept
{
    nextX = xSmooth;
    nextD = dSmooth;
    nextAz = static_cast<float>(nextX);
    nextDist = static_cast<float>(2.0 * nextD - 1.0);
    nextStale = true;
}

void SpatialRenderer::makeStaleFilters() noexcept
{
    if (curStale)
        makeFilters(curLeft, curRight, curX);
    if (nextStale)
        makeFilters(nextLeft, nextRight, nextX);
    curStale = nextStale = false;
}

void SpatialRenderer::makeFilters(Fir& leftFir, Fir& rightFir, double x) const noexcept
{
    // Straight ahead the left filter is the (nearly transparent) head shadow of angle 0.
    leftFir.passThrough = x < 0.0;
    rightFir.passThrough = x >= 0.0;
    if (leftFir.passThrough)
        makePassThroughFir(leftFir.taps);
    else
        makeHeadShadowFir(sampleRate, std::max(0.0, x) * pi / 2.0, leftFir.taps);
    if (rightFir.passThrough)
        makePassThroughFir(rightFir.taps);
    else
        makeHeadShadowFir(sampleRate, std::max(0.0, -x) * pi / 2.0, rightFir.taps);
}

void SpatialRenderer::process(const float* input, int n, int pos, float* mainLeft, float* mainRight, float* sendLeft,
                              float* sendRight) noexcept
{
    if (!filtersMade)
    {
        curX = xSmooth;
        curD = dSmooth;
        curAz = static_cast<float>(curX);
        curDist = static_cast<float>(2.0 * curD - 1.0);
        curStale = true;
        filtersMade = true;
    }
    if (pos == 0)
        placeNextFilters();

    bool silentInput = true;
    for (int i = 0; i < n; ++i)
        silentInput = silentInput && input[i] == 0.0f;
    if (silentInput && skipsSilence && silent())
    {
        skipSilence(n, pos);
        return;
    }
    makeStaleFilters();

    const float itdScale = itdSecondsPerRadian * static_cast<float>(sampleRate);
    const float curGain = 1.0f / (curDist + 2.0f);
    const float nextGain = 1.0f / (nextDist + 2.0f);

    auto filterOut = [this](const Fir& fir)
    {
        const float* newest = &history[historyPos + blockLength];
        return fir.passThrough ? newest[-spatialFirCentre] : convolve32(newest, fir.taps);
    };

    // A still point (the usual case) needs one filter per ear and one interaural delay per chunk:
    // interpolating between equal values gives the same samples.
    const bool still = nextAz == curAz;
    if (still)
        setEarDelays(0.0f, itdScale);

    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(pos + i + 1) / static_cast<float>(blockLength);
        if (!still)
            setEarDelays(t, itdScale);

        silentRun = input[i] == 0.0f ? std::min(silentRun, std::numeric_limits<int>::max() - 1) + 1 : 0;
        // Farther sources arrive weaker: 1 / (2d + 1).
        const float attenuated = lerp(curGain, nextGain, t) * input[i];
        history[historyPos] = history[historyPos + blockLength] = attenuated;

        const float leftIn = still ? filterOut(curLeft) : lerp(filterOut(curLeft), filterOut(nextLeft), t);
        const float rightIn = still ? filterOut(curRight) : lerp(filterOut(curRight), filterOut(nextRight), t);
        historyPos = (historyPos + 1) % blockLength;

        const float earLeft = lerp(previous.leftEar, current.leftEar, t) * delayEar(left, leftIn);
        const float earRight = lerp(previous.rightEar, current.rightEar, t) * delayEar(right, rightIn);
        const float air = lerp(previous.air, current.air, t);
        airState[0] += (earLeft - airState[0]) * air;
        airState[1] += (earRight - airState[1]) * air;
        const float mainGain = lerp(previous.main, current.main, t);
        const float sendGain = lerp(previous.send, current.send, t);
        mainLeft[i] += mainGain * airState[0];
        mainRight[i] += mainGain * airState[1];
        // The sends take the ear signals before the air low-pass.
        sendLeft[i] += sendGain * earLeft;
        sendRight[i] += sendGain * earRight;
    }

    // A decaying one-pole stops at the smallest normal numbers where the audio thread flushes
    // its steps to zero: far below anything audible, such a rest counts as silence.
    for (float& state : airState)
        if (std::abs(state) < airSilence)
            state = 0.0f;

    if (pos + n >= blockLength)
        endBlock();
}

void SpatialRenderer::setEarDelays(float t, float itdScale) noexcept
{
    // The ear away from the source hears it later; the near ear keeps the 1-sample minimum.
    const float leftMax = static_cast<float>(left.buffer.size()) - 2.0f;
    const float rightMax = static_cast<float>(right.buffer.size()) - 2.0f;
    const float theta = lerp(curAz, nextAz, t) * halfPi;
    const float itd = (std::sin(theta) + theta) * itdScale;
    left.delay = std::clamp(itd, 1.0f, std::max(1.0f, leftMax));
    right.delay = std::clamp(-itd, 1.0f, std::max(1.0f, rightMax));
}

void SpatialRenderer::skipSilence(int n, int pos) noexcept
{
    historyPos = (historyPos + n) % blockLength;
    for (auto* line : {&left, &right})
        if (!line->buffer.empty())
            line->writeIndex = static_cast<int>((line->writeIndex + n) % static_cast<int>(line->buffer.size()));
    silentRun = n > std::numeric_limits<int>::max() - silentRun ? std::numeric_limits<int>::max() : silentRun + n;

    // The ear delays as the chunk's last sample set them.
    const float itdScale = itdSecondsPerRadian * static_cast<float>(sampleRate);
    const float t = nextAz == curAz ? 0.0f : static_cast<float>(pos + n) / static_cast<float>(blockLength);
    setEarDelays(t, itdScale);

    if (pos + n >= blockLength)
        endBlock();
}

void SpatialRenderer::endBlock() noexcept
{
    // The block's filters become the current ones, still to be made if they were not.
    if (!nextStale)
    {
        curLeft = nextLeft;
        curRight = nextRight;
    }
    curStale = nextStale;
    curAz = nextAz;
    curDist = nextDist;
    curX = nextX;
    curD = nextD;
}
} // namespace vf::synth
