#pragma once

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
} // namespace vf::synth
