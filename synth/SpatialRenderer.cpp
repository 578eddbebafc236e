#include "synth/SpatialRenderer.h"

#include <algorithm>
#include <cmath>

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

void SpatialRenderer::makeFilters(Fir& leftFir, Fir& rightFir, float& az, float& dist) const noexcept
{
    const double x = xSmooth;
    az = static_cast<float>(x);
    dist = static_cast<float>(2.0 * dSmooth - 1.0);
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
        makeFilters(curLeft, curRight, curAz, curDist);
        filtersMade = true;
    }
    if (pos == 0)
        makeFilters(nextLeft, nextRight, nextAz, nextDist);

    const float itdScale = itdSecondsPerRadian * static_cast<float>(sampleRate);
    const float leftMax = static_cast<float>(left.buffer.size()) - 2.0f;
    const float rightMax = static_cast<float>(right.buffer.size()) - 2.0f;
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
    auto setEarDelays = [&](float t)
    {
        // The ear away from the source hears it later; the near ear keeps the 1-sample minimum.
        const float theta = lerp(curAz, nextAz, t) * halfPi;
        const float itd = (std::sin(theta) + theta) * itdScale;
        left.delay = std::clamp(itd, 1.0f, std::max(1.0f, leftMax));
        right.delay = std::clamp(-itd, 1.0f, std::max(1.0f, rightMax));
    };
    if (still)
        setEarDelays(0.0f);

    for (int i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(pos + i + 1) / static_cast<float>(blockLength);
        if (!still)
            setEarDelays(t);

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

    if (pos + n >= blockLength)
    {
        curLeft = nextLeft;
        curRight = nextRight;
        curAz = nextAz;
        curDist = nextDist;
    }
}
} // namespace vf::synth
