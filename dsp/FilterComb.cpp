/*
 * Sets up and retunes the comb. prepare sizes and clears the delay line, while setSampleRate and
 * reset keep its storage. setup and update turn filter settings into a delay in samples, a
 * feedback and a drive: setup sets them at once, update ramps them over a control block.
 * combDelaySamples keeps the delay short enough that the interpolated read stays inside the line.
 */
#include "dsp/FilterComb.h"

#include "dsp/PowerOfTwo.h"

#include <algorithm>

namespace vf::dsp
{
void CombFilter::prepare(double newSampleRate)
{
    sampleRate = validFilterRate(newSampleRate);
    // Room for a 20 Hz period plus the interpolator's reach, as a power of two for masking.
    const double needed = std::max(sampleRate / 20.0 + 8.0, 16.0);
    // At 48000 Hz the line needs 48000 / 20 + 8 = 2408 samples. The line is resized and zeroed
    // here, which allocates.
    line.assign(static_cast<size_t>(powerOfTwoAtLeast(needed, 16)), 0.0f);
    writeIndex = 0;
}

void CombFilter::setSampleRate(double newSampleRate) noexcept
{
    sampleRate = validFilterRate(newSampleRate);
}

void CombFilter::reset() noexcept
{
    std::fill(line.begin(), line.end(), 0.0f);
    writeIndex = 0;
}

void CombFilter::copyFrom(const CombFilter& other) noexcept
{
    sampleRate = other.sampleRate;
    negativePolarity = other.negativePolarity;
    delay = other.delay;
    feedback = other.feedback;
    drive = other.drive;
    // Only the overlap of the two lines is copied, so a line of another size is never overrun;
    // with equal sizes the whole line is copied.
    std::copy_n(other.line.begin(), std::min(line.size(), other.line.size()), line.begin());
    writeIndex = other.writeIndex;
    scaledFeedback = other.scaledFeedback;
    outputScale = other.outputScale;
}

float combDelaySamples(const CombFilter& comb, const FilterSettings& settings) noexcept
{
    // A cutoff below 10 Hz becomes 10 Hz, and the cutoff is capped at 0.45 of the rate (21600 Hz
    // at 48000 Hz).
    const float f =
        settings.cutoff < 10.0f ? 10.0f : std::min(static_cast<float>(0.45 * comb.sampleRate), settings.cutoff);
    // At 48000 Hz and a 440 Hz cutoff the delay is about 109.1 samples for positive polarity and
    // 54.5 for negative.
    const double d = settings.negativePolarity ? comb.sampleRate / (2.0 * f) : comb.sampleRate / f;
    // Four samples of the line are kept free for the interpolator's neighbours. A line shorter
    // than four allows only the two-sample minimum.
    const double longest = comb.line.size() >= 4 ? static_cast<double>(comb.line.size() - 4) : 2.0;
    // At least two samples keep the four-point read behind the write position.
    return static_cast<float>(std::max(2.0, std::min(d, longest)));
}

float CombFilter::feedbackTarget(const FilterSettings& settings) const noexcept
{
    // Resonance 0..1 maps to feedback 0..0.97, so the loop gain stays below one.
    const float fb = std::clamp(settings.resonance, 0.0f, 1.0f) * 0.97f;
    return settings.negativePolarity ? -fb : fb;
}

void CombFilter::setup(const FilterSettings& settings) noexcept
{
    negativePolarity = settings.negativePolarity;
    delay.setNow(combDelaySamples(*this, settings));
    feedback.setNow(feedbackTarget(settings));
    // A negative drive is raised to zero.
    drive.setNow(std::max(settings.drive, 0.0f));
}

void CombFilter::update(const FilterSettings& settings, int steps) noexcept
{
    negativePolarity = settings.negativePolarity;
    delay.rampTo(combDelaySamples(*this, settings), steps);
    feedback.rampTo(feedbackTarget(settings), steps);
    drive.rampTo(std::max(settings.drive, 0.0f), steps);
}
} // namespace vf::dsp
