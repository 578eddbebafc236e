/*
 * Builds wavetable banks offline. generateTable renders each frame of a design, balances its
 * loudness and quantises the whole table to 16-bit samples sharing one float scale. writeBank
 * stores tables in a binary file, and writeWav writes a table either as its raw samples or as a
 * band-limited sweep through its frames for listening. The scale kept with each table maps a
 * sample of ±32767 back to the table's largest value, and both writers rely on it. All numbers are
 * written little-endian through put.
 */
#include "Bank.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace vfwt
{
namespace
{
// Every frame is brought to this RMS unless that would push its peak past 1: tables and the
// frames within them then play at about the same loudness, and spiky frames sit lower.
constexpr double targetRms = 0.35;
constexpr int fullScale = 32767;
constexpr int wavRate = 48000;

// Throws on a non-finite or near-silent frame. The near-silence check also keeps peak above zero
// for the 1 / peak term.
void balance(std::vector<double>& frame, const std::string& name, int index)
{
    double energy = 0.0, peak = 0.0;
    for (double x : frame)
    {
        if (!std::isfinite(x))
            throw std::runtime_error(name + ": frame " + std::to_string(index) + " is not finite");
        energy += x * x;
        peak = std::max(peak, std::abs(x));
    }
    const double rms = std::sqrt(energy / (double) frame.size());
    if (!(rms > 1.0e-9))
        throw std::runtime_error(name + ": frame " + std::to_string(index) + " is silent");

    // Example: a sine with peak 1 has RMS 0.707, so the gain is min(0.495, 1) = 0.495. A frame
    // with RMS 0.1 and peak 1 keeps a gain of 1, because raising it would push the peak past 1.
    const double gain = std::min(targetRms / rms, 1.0 / peak);
    for (double& x : frame)
        x *= gain;
}

/** The float32 scale nearest peak for which a full-scale sample decodes back to exactly the scale. */
float exactScale(double peak)
{
    float scale = (float) peak;
    // Steps upward one float at a time until the round trip 32767 * scale / 32767 gives back
    // scale.
    while ((float) fullScale * scale / (float) fullScale != scale)
        scale = std::nextafter(scale, 2.0f);
    return scale;
}

template <typename T> void put(std::ofstream& out, T value)
{
    // Little-endian, whatever the machine.
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // probe detects a big-endian machine, where the bytes are reversed before writing.
    uint32_t probe = 1;
    if (*reinterpret_cast<uint8_t*>(&probe) == 0)
        std::reverse(bytes, bytes + sizeof(T));
    out.write(reinterpret_cast<const char*>(bytes), sizeof(T));
}

// Each returned frame has frameSize + 1 samples, the last a copy of the first, so interpolation
// that reads i + 1 never has to wrap.
std::vector<std::vector<double>> bandLimitedFrames(const GeneratedTable& table, int harmonicLimit)
{
    std::vector<std::vector<double>> frames;
    for (int f = 0; f < frameCount; ++f)
    {
        std::vector<Complex> bins((size_t) frameSize);
        // Dequantises with the table's scale, recovering the values generateTable had before
        // quantising.
        for (int i = 0; i < frameSize; ++i)
            bins[(size_t) i] = table.samples[(size_t) (f * frameSize + i)] * (double) table.scale / fullScale;
        fft(bins, false);
        // min(k, frameSize - k) is the harmonic a bin holds, counting its mirrored bin, so both
        // halves are cleared above the limit.
        for (int k = 0; k < frameSize; ++k)
            if (std::min(k, frameSize - k) > harmonicLimit)
                bins[(size_t) k] = 0.0;
        fft(bins, true);
        std::vector<double> frame((size_t) frameSize + 1);
        for (int i = 0; i < frameSize; ++i)
            frame[(size_t) i] = bins[(size_t) i].real() / frameSize;
        frame[(size_t) frameSize] = frame[0];
        frames.push_back(std::move(frame));
    }
    return frames;
}
} // namespace

GeneratedTable generateTable(const TableDesign& design)
{
    std::vector<std::vector<double>> frames;
    double tablePeak = 0.0;
    for (int f = 0; f < frameCount; ++f)
    {
        // The frame argument runs from 0 at the first frame to 1 at the last.
        auto frame = render(design.frame((double) f / (frameCount - 1)));
        balance(frame, design.name, f);
        for (double x : frame)
            tablePeak = std::max(tablePeak, std::abs(x));
        frames.push_back(std::move(frame));
    }

    GeneratedTable table;
    table.name = design.name;
    table.scale = exactScale(tablePeak);
    table.samples.reserve((size_t) frameCount * frameSize);
    for (const auto& frame : frames)
        for (double x : frame)
        {
            // Quantises against the peak of the whole table, not of each frame, so the level
            // differences set by balance survive and the loudest sample becomes ±32767.
            const int64_t q = std::llround(x / tablePeak * fullScale);
            table.samples.push_back((int16_t) std::clamp<int64_t>(q, -fullScale, fullScale));
        }
    return table;
}

// Layout: the tag, version 1, the table count, frame count and frame size, then for each table a
// 32-byte zero-padded name (cut at 32 bytes), its scale and its samples. Returns whether every
// write succeeded.
bool writeBank(const std::vector<GeneratedTable>& tables, const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;

    out.write("VFWT", 4);
    put<int32_t>(out, 1);
    put<int32_t>(out, (int32_t) tables.size());
    put<int32_t>(out, frameCount);
    put<int32_t>(out, frameSize);
    for (const auto& table : tables)
    {
        char name[32] = {};
        std::copy_n(table.name.data(), std::min<size_t>(table.name.size(), sizeof(name)), name);
        out.write(name, sizeof(name));
        put<float>(out, table.scale);
        for (int16_t s : table.samples)
            put<int16_t>(out, s);
    }
    return (bool) out;
}

bool writeWav(const GeneratedTable& table, const std::string& path, double pitchHz, double seconds)
{
    std::vector<int16_t> audio;
    if (pitchHz <= 0.0)
    {
        audio = table.samples;
    }
    else
    {
        // Keep every harmonic below 0.45 of the rate at this pitch, then read the two frames around
        // the sweep's position with linear interpolation.
        const int limit = std::clamp((int) (0.45 * wavRate / pitchHz), 1, maxHarmonic);
        // Example: at 100 Hz the limit is 0.45 * 48000 / 100 = 216 harmonics, clamped into
        // 1..maxHarmonic.
        const auto frames = bandLimitedFrames(table, limit);
        const auto length = (size_t) std::max(1.0, seconds * wavRate);
        double phase = 0.0;
        for (size_t n = 0; n < length; ++n)
        {
            // position sweeps from 0 towards frameCount - 1 across the file, and f0 is capped so
            // that f0 + 1 is always a valid frame.
            const double position = (double) n / (double) length * (frameCount - 1);
            const int f0 = std::min((int) position, frameCount - 2);
            const double morph = position - f0;
            const double index = phase * frameSize;
            const auto i = (size_t) index;
            const double fraction = index - (double) i;
            auto read = [&](int f) { return lerp(frames[(size_t) f][i], frames[(size_t) f][i + 1], fraction); };
            // Dividing by scale undoes the dequantisation, so the table's peak plays at about full
            // scale.
            const double y = lerp(read(f0), read(f0 + 1), morph) / table.scale;
            audio.push_back((int16_t) std::llround(std::clamp(y, -1.0, 1.0) * fullScale));
            phase += pitchHz / wavRate;
            phase -= std::floor(phase);
        }
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const auto dataBytes = (uint32_t) (audio.size() * sizeof(int16_t));
    out.write("RIFF", 4);
    // The RIFF size counts the 36 header bytes after it plus the data; the byte rate and block
    // align follow from 16-bit mono.
    put<uint32_t>(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put<uint32_t>(out, 16);
    put<uint16_t>(out, 1); // PCM
    put<uint16_t>(out, 1); // mono
    put<uint32_t>(out, wavRate);
    put<uint32_t>(out, wavRate * 2);
    put<uint16_t>(out, 2);
    put<uint16_t>(out, 16);
    out.write("data", 4);
    put<uint32_t>(out, dataBytes);
    for (int16_t s : audio)
        put<int16_t>(out, s);
    return (bool) out;
}
} // namespace vfwt
