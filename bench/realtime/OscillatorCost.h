#pragma once

#include <vector>

namespace vf::bench
{
/** Nanoseconds per unison copy per output sample of one way of reading a wavetable. */
struct CopyCost
{
    const char* name;
    double nanoseconds;
};

/** The oscillator's own render of 16 unison copies at 48 kHz, plain and through each warp path,
    beside a plain two-frame linear-read loop over the same table level and phases (the practical
    limit of a copy), all measured in the same run. The plain loop comes first. */
std::vector<CopyCost> measureOscillatorCopies();

/** Milliseconds to build one mip table of the first bank table at 48 kHz, bypassing the cache. */
double measureMipTableBuild();
} // namespace vf::bench
