#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vf::synth
{
/** The three bytes of a generated note as the engine and the phrase file receive it: a note-on
    carries its velocity times 127 rounded half to even (0.5 gives 64), a note-off velocity 0. */
inline std::array<uint8_t, 3> midiNoteBytes(bool noteOn, int note, float velocity, int channel) noexcept
{
    const auto status = (uint8_t) ((noteOn ? 0x90 : 0x80) | std::clamp(channel - 1, 0, 15));
    const auto key = (uint8_t) (note & 0x7f);
    if (!noteOn)
        return {status, key, 0};
    const double scaled = std::nearbyint((double) velocity * 127.0); // default rounding: halves to even
    const double byte = scaled > 0.0 ? std::min(scaled, 127.0) : 0.0;
    return {status, key, (uint8_t) byte};
}
} // namespace vf::synth
