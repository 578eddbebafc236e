#pragma once

#include "synth/MipTable.h"

#include <array>

namespace vf::synth
{
/** The mip tables of oscillators A, B and C; an empty slot is a table the bank lacks. */
using MipTableSet = std::array<std::shared_ptr<const MipTable>, 3>;

/** Resolves the three oscillators' table names (empty = the oscillator's default) to mip tables
    for sampleRate. An installed table of the same name and rate is kept without touching the
    cache; oscillators naming the same table get the same object; other names come from the
    process-wide cache. A name the bank lacks leaves its slot empty. Message or host thread only. */
MipTableSet selectMipTables(const std::array<juce::String, 3>& names, const MipTableSet& installed,
                            double installedRate, double sampleRate);

/** True when any slot is empty. */
bool anyMipTableMissing(const MipTableSet& tables) noexcept;
} // namespace vf::synth
