#pragma once

#include "dsp/ParameterGlide.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vf::synth
{
/** Whether a host's changes of this parameter glide (a continuous range) or jump (a switch, a
    choice, a whole number; or no parameter at all). */
inline bool glidesOnChange(const juce::RangedAudioParameter* parameter)
{
    return parameter != nullptr && !parameter->isDiscrete() && !parameter->isBoolean() &&
           parameter->getNormalisableRange().interval == 0.0f;
}

/** The scale this parameter's glides run on: its normalised value, where a host draws its
    automation lines (on a skewed range such as a cutoff's, a line there is a curve in Hz). The
    parameter must outlive the glide; its range conversions allocate nothing. No parameter: the
    plain value. */
inline dsp::GlideScale glideScaleOf(const juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return {};
    dsp::GlideScale scale;
    scale.context = parameter;
    scale.toScale = [](const void* p, float value) noexcept
    { return static_cast<const juce::RangedAudioParameter*>(p)->convertTo0to1(value); };
    scale.fromScale = [](const void* p, float position) noexcept
    { return static_cast<const juce::RangedAudioParameter*>(p)->convertFrom0to1(position); };
    return scale;
}
} // namespace vf::synth
