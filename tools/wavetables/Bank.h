#pragma once

#include "TableDesign.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vfwt
{
/** One table ready for the resource: frames of int16 samples reaching full scale, and the
    amplitude full scale stands for. */
struct GeneratedTable
{
    std::string name;
    float scale = 0.0f;
    std::vector<int16_t> samples; // frameCount frames of frameSize samples, frame 0 first
};

/** Renders a design's frames, evens out their loudness and quantises the table. Throws
    std::runtime_error when a design produces a silent or non-finite frame. */
GeneratedTable generateTable(const TableDesign& design);

/** Writes the tables in the bank's resource format. Returns false when the file cannot be written. */
bool writeBank(const std::vector<GeneratedTable>& tables, const std::string& path);

/** Writes a table as a mono 16-bit WAV at 48000 Hz. With pitchHz 0 the frames follow each other
    as stored (2048 samples each, a low buzz, the form wavetable editors import); otherwise the
    table is swept from its first to its last frame over the given seconds at that pitch,
    band-limited and morphing between frames, as an oscillator would play it. */
bool writeWav(const GeneratedTable& table, const std::string& path, double pitchHz, double seconds);
} // namespace vfwt
