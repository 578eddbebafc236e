#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Parameter id to value, ordered by code-point comparison of the ids. Preset records and hooks
    carry plain values; the host state reader carries normalised values. */
using ParamValueMap = std::map<juce::String, float>;
