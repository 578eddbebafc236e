#pragma once

#include "synth/MipTable.h"

namespace vf::synth
{
/** How many of the most recently acquired tables the cache keeps alive by itself: two sets of an
    instance's three oscillators, those of construction's 48 kHz and those of a host's own rate.
    At about 25 MB per table of 64 frames that bounds what the cache alone holds to about 150 MB,
    half of it where the two sets are of the same wavetables (they share their levels). */
constexpr int retainedMipTables = 6;

/** The process-wide mip table for (table's name, sampleRate): the live one when any instance still
    holds it, else one on the levels of a live table of that name at another rate, else a new
    build. The cache keeps a weak reference to every table it built and strong
    references to the retainedMipTables most recently acquired, so a host that creates, tests and
    destroys instances one after another does not pay for the builds again each time. Serialised by
    one process-wide mutex, held through any build, so concurrent callers for the same key share one
    build. Never returns null. Message or host thread only; sampleRate must be above 0. */
std::shared_ptr<const MipTable> acquireMipTable(const WavetableData& table, double sampleRate);

/** Drops the cache's own strong references: a table then lives only while someone holds it. For
    tests that count builds; the references are released at exit anyway. */
void releaseRetainedMipTables();
} // namespace vf::synth
