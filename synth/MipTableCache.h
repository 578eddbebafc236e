#pragma once

#include "synth/MipTable.h"

namespace vf::synth
{
/** The process-wide mip table for (table's name, sampleRate): the live one when any instance still
    holds it, else a new build whose weak reference the cache keeps. Serialised by one process-wide
    mutex, held through any build, so concurrent callers for the same key share one build. Never
    returns null. Message or host thread only; sampleRate must be above 0. */
std::shared_ptr<const MipTable> acquireMipTable(const WavetableData& table, double sampleRate);
} // namespace vf::synth
