/*
 * Tests the shipped wavetable bank and its decoder: the bank's size and table list, what each
 * table's frames hold, and how the decoder handles hand-built byte streams. The helpers turn one
 * frame into harmonic amplitudes with a 2048-point FFT, and from those derive half-octave band
 * levels, energy fractions and a spectral centroid for the sound tests to compare. BankBytes
 * writes a header and then records field by field, so each decoder test can change exactly one
 * field or length.
 */
#include "synth/WavetableBank.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using vf::synth::WavetableBank;
using vf::synth::WavetableData;

// The bank's 32 table names, in the order tables() must list them; tests index this array by table
// position.
const char* const shippedNames[32] = {
    "BASIC SINE-SAW",      "BASIC PULSE",    "BASIC SYNC",   "BASIC FOLD",     "ANALOG WARM SAW", "ANALOG PWM",
    "ANALOG TRI-SQUARE",   "ANALOG RESO",    "DIGITAL BITS", "DIGITAL FM 2:1", "DIGITAL FM 3:1",  "DIGITAL PHASE DIST",
    "VOCAL AEIOU",         "VOCAL FEMALE",   "VOCAL BREATH", "VOCAL CHOIR",    "ORGANIC DRAWBAR", "ORGANIC REED",
    "ORGANIC BELLOWS",     "ORGANIC STRING", "METAL BELL",   "METAL RING",     "METAL GONG",      "METAL WIRE",
    "TEXTURE NOISE CYCLE", "TEXTURE GRAIN",  "TEXTURE BLUR", "TEXTURE STEPS",  "VIREN NEAR-FAR",  "VIREN AIR",
    "VIREN HALO",          "VIREN ECHO"};

// Samples per frame; the header tests treat any other frame size as invalid.
constexpr int frameSize = 2048;

// Frames are stored back to back in one sample vector, so frame f starts at f * 2048.
const float* frameOf(const WavetableData& table, int frame)
{
    return table.samples.data() + (size_t) frame * frameSize;
}

/** Amplitudes of harmonics 0..1024 of one frame (index = harmonic number). */
std::vector<double> harmonics(const WavetableData& table, int frame)
{
    // Order 11 gives a 2048-point transform, one frame long, so bin k is exactly harmonic k of the
    // frame's single cycle.
    juce::dsp::FFT fft(11);
    // JUCE's frequency-only transform needs a buffer twice the transform size; the second half
    // starts as zeros.
    std::vector<float> work(2 * frameSize, 0.0f);
    std::copy_n(frameOf(table, frame), frameSize, work.begin());
    fft.performFrequencyOnlyForwardTransform(work.data(), true);
    std::vector<double> amplitude(frameSize / 2 + 1);
    // Scaling by 2 / N turns bin magnitude into peak amplitude, so a sine of amplitude 0.5 at
    // harmonic 3 yields a[3] = 0.5.
    for (size_t k = 0; k < amplitude.size(); ++k)
        amplitude[k] = 2.0 * work[k] / frameSize;
    return amplitude;
}

/** Levels of half-octave bands of harmonics in dB relative to the frame's power, floored at -60 dB. */
std::vector<double> bandLevels(const WavetableData& table, int frame)
{
    const auto a = harmonics(table, frame);
    // Band index is floor(2 log2 k), so harmonic 1 falls in band 0, 2 in band 2, 3 in band 3 and
    // 1023 in band 19; 20 bands cover every k. No k maps to band 1, so it always reads the -60 dB
    // floor in both frames being compared.
    std::vector<double> band(20, 0.0);
    double total = 0.0;
    // DC (k = 0) and the Nyquist bin (k = 1024) are left out of both the bands and the total.
    for (int k = 1; k < frameSize / 2; ++k)
    {
        band[(size_t) std::floor(2.0 * std::log2((double) k))] += a[(size_t) k] * a[(size_t) k];
        total += a[(size_t) k] * a[(size_t) k];
    }
    // Clamping the power fraction at 1e-6 is what sets the -60 dB floor, so an empty band never
    // reaches log10(0).
    for (auto& b : band)
        b = 10.0 * std::log10(std::max(b / total, 1.0e-6));
    return band;
}

// Share of the frame's energy, excluding DC, carried by the harmonics the predicate selects; the
// Nyquist bin counts toward the total.
double energyFraction(const std::vector<double>& a, const std::function<bool(int)>& which)
{
    double part = 0.0, total = 0.0;
    for (int k = 1; k < (int) a.size(); ++k)
    {
        total += a[(size_t) k] * a[(size_t) k];
        if (which(k))
            part += a[(size_t) k] * a[(size_t) k];
    }
    return part / total;
}

// Power-weighted mean harmonic number, excluding DC; a darker frame gives a lower value.
double centroid(const std::vector<double>& a)
{
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < (int) a.size(); ++k)
    {
        weighted += k * a[(size_t) k] * a[(size_t) k];
        total += a[(size_t) k] * a[(size_t) k];
    }
    return weighted / total;
}

// A missing name fails the test but still returns the first table, so the signature check can run
// without dereferencing null.
const WavetableData& shipped(const char* name)
{
    const auto* table = WavetableBank::find(name);
    EXPECT_NE(table, nullptr) << name;
    return table != nullptr ? *table : WavetableBank::tables().front();
}

/** Bank bytes written field by field, for the decoder's edge cases. */
struct BankBytes
{
    juce::MemoryOutputStream out;

    // Header layout: four magic bytes, then version, table count, frames per table and frame size
    // as 32-bit ints, 20 bytes in all.
    BankBytes& header(const char* magic, int version, int count, int frames, int size)
    {
        out.write(magic, 4);
        out.writeInt(version);
        out.writeInt(count);
        out.writeInt(frames);
        out.writeInt(size);
        return *this;
    }

    // Record layout: a 32-byte name field, zero-padded or cut to 32 bytes, then a float scale,
    // then the 16-bit samples.
    BankBytes& record(const std::string& name, float scale, const std::vector<int16_t>& samples)
    {
        char padded[32] = {};
        std::copy_n(name.data(), std::min<size_t>(name.size(), 32), padded);
        out.write(padded, 32);
        out.writeFloat(scale);
        for (auto s : samples)
            out.writeShort(s);
        return *this;
    }

    std::vector<WavetableData> decode() const { return WavetableBank::decode(out.getData(), out.getDataSize()); }
};
} // namespace

// Size check: 20 header bytes plus 32 records of 32 + 4 + 64 × 2048 × 2 = 262180 bytes each gives
// 8389780.
TEST(WavetableBank, ShippedBankHoldsTheThirtyTwoTablesInOrder)
{
    EXPECT_EQ(WavetableBank::resource().size, 8389780u);

    const auto& tables = WavetableBank::tables();
    EXPECT_EQ(&tables, &WavetableBank::tables()); // one list for every instance
    ASSERT_EQ(tables.size(), 32u);
    for (size_t i = 0; i < tables.size(); ++i)
    {
        EXPECT_EQ(tables[i].name, shippedNames[i]) << i;
        EXPECT_EQ(tables[i].frames, 64) << tables[i].name;
        EXPECT_EQ(tables[i].frameSize, frameSize) << tables[i].name;
        EXPECT_EQ(tables[i].samples.size(), 64u * frameSize) << tables[i].name;
    }
}

TEST(WavetableBank, EveryTableReachesFullScaleAndItsPeakIsItsScale)
{
    const auto* bytes = static_cast<const uint8_t*>(WavetableBank::resource().data);
    for (size_t i = 0; i < WavetableBank::tables().size(); ++i)
    {
        // Reads the raw record straight from the resource, using the same layout: scale at offset
        // 32 and little-endian samples from offset 36.
        const uint8_t* record = bytes + 20 + i * 262180;
        float scale;
        std::memcpy(&scale, record + 32, 4);

        int fullest = 0;
        for (int s = 0; s < 64 * frameSize; ++s)
            fullest = std::max(fullest, std::abs((int) (int16_t) (record[36 + 2 * s] | (record[37 + 2 * s] << 8))));
        EXPECT_EQ(fullest, 32767) << shippedNames[i];

        float peak = 0.0f;
        for (float x : WavetableBank::tables()[i].samples)
            peak = std::max(peak, std::abs(x));
        EXPECT_EQ(peak, scale) << shippedNames[i];
        EXPECT_GT(scale, 0.1f) << shippedNames[i];
        EXPECT_LE(scale, 1.0f) << shippedNames[i];
    }
}

TEST(WavetableBank, FramesAreSingleCyclesWithoutDc)
{
    for (const auto& table : WavetableBank::tables())
        for (int f = 0; f < table.frames; ++f)
        {
            const float* x = frameOf(table, f);
            double sum = 0.0, largestStep = 0.0;
            for (int i = 0; i < frameSize; ++i)
            {
                sum += x[i];
                if (i > 0)
                    largestStep = std::max(largestStep, (double) std::abs(x[i] - x[i - 1]));
            }
            // The step across the wrap is no larger than any step inside: the frame is one period.
            const double lsb = 1.0e-4; // rounding to 16 bits
            EXPECT_LE(std::abs(x[0] - x[frameSize - 1]), largestStep + lsb) << table.name << " frame " << f;
            EXPECT_LT(std::abs(sum / frameSize), 1.0e-4) << table.name << " frame " << f;
        }
}

// For two frames of equal energy, identical frames give a midpoint ratio of 0 dB and uncorrelated
// ones about -3 dB; the -0.65 dB limit lets only closely related neighbours pass.
TEST(WavetableBank, FramesMorphSmoothlyAndAudibly)
{
    for (const auto& table : WavetableBank::tables())
    {
        // Halfway between neighbouring frames an oscillator plays their average; it must not sink
        // more than 0.65 dB below them, or the morph would pump or hollow out.
        for (int f = 0; f + 1 < table.frames; ++f)
        {
            const float* a = frameOf(table, f);
            const float* b = frameOf(table, f + 1);
            double ea = 0.0, eb = 0.0, mid = 0.0;
            for (int i = 0; i < frameSize; ++i)
            {
                ea += a[i] * a[i];
                eb += b[i] * b[i];
                mid += 0.25 * (a[i] + b[i]) * (a[i] + b[i]);
            }
            EXPECT_GT(10.0 * std::log10(mid / (0.5 * (ea + eb))), -0.65) << table.name << " frames " << f;
        }

        // The first and last frames differ audibly: their half-octave band levels are on average
        // at least 3 dB apart.
        const auto first = bandLevels(table, 0), last = bandLevels(table, table.frames - 1);
        // Mean absolute difference over all 20 bands, floored ones included.
        double difference = 0.0;
        for (size_t b = 0; b < first.size(); ++b)
            difference += std::abs(first[b] - last[b]) / (double) first.size();
        EXPECT_GT(difference, 3.0) << table.name;
    }
}

TEST(WavetableBank, TablesSoundLikeTheirNames)
{
    struct Signature
    {
        const char* table;
        const char* what;
        std::function<bool(const WavetableData&)> holds;
    };
    auto odd = [](int k) { return k % 2 == 1; };
    const Signature signatures[] = {
        {"BASIC SINE-SAW", "a sine first, a sawtooth (harmonic k at 1/k) last",
         [](const WavetableData& t)
         {
             const auto first = harmonics(t, 0), last = harmonics(t, 63);
             bool sawLike = true;
             for (int k = 2; k <= 8; ++k)
                 sawLike = sawLike && std::abs(last[(size_t) k] * k / last[1] - 1.0) < 0.05;
             return energyFraction(first, [](int k) { return k == 1; }) > 0.999 && sawLike;
         }},
        {"BASIC PULSE", "a square first: odd harmonics only, the third at a third",
         [odd](const WavetableData& t)
         {
             const auto a = harmonics(t, 0);
             return energyFraction(a, odd) > 0.9999 && std::abs(a[3] * 3.0 / a[1] - 1.0) < 0.02;
         }},
        {"ANALOG RESO", "a resonant peak walking up to about the 120th harmonic",
         [](const WavetableData& t)
         {
             auto peak = [&](int frame)
             {
                 const auto a = harmonics(t, frame);
                 int best = 1;
                 for (int k = 1; k < 1000; ++k)
                     if (a[(size_t) k] * k > a[(size_t) best] * best) // undo the sawtooth's 1/k
                         best = k;
                 return best;
             };
             // Multiplying by k flattens a 1/k roll-off, so the strongest weighted harmonic marks
             // the peak; it must sit near the bottom at frame 0, between 9 and 15 at frame 32 and
             // between 101 and 124 at frame 63.
             return peak(0) <= 2 && peak(32) > 8 && peak(32) < 16 && peak(63) > 100 && peak(63) < 125;
         }},
        {"DIGITAL FM 2:1", "a sine modulated at twice its frequency: odd harmonics only",
         [odd](const WavetableData& t) { return energyFraction(harmonics(t, 63), odd) > 0.9999; }},
        {"DIGITAL FM 3:1", "a sine modulated at three times its frequency: no multiple of three",
         [](const WavetableData& t)
         { return energyFraction(harmonics(t, 63), [](int k) { return k % 3 != 0; }) > 0.9999; }},
        {"VOCAL AEIOU", "the \"I\" in the middle bright above 2 kHz, the closing \"U\" dark",
         [](const WavetableData& t)
         {
             // Harmonic k is taken as k × 110 Hz, so "above 2 kHz" means k of 19 or more, since 18
             // × 110 = 1980.
             auto above2k = [](int k) { return k * 110 >= 2000; };
             return energyFraction(harmonics(t, 32), above2k) > 10.0 * energyFraction(harmonics(t, 63), above2k);
         }},
        {"ORGANIC DRAWBAR", "drawbar harmonics only; a lone 8' first",
         [](const WavetableData& t)
         {
             // Allowed harmonics are 1 to 6 and 8; frame 40 may put no more than a thousandth of
             // its energy elsewhere.
             auto drawbars = [](int k) { return k <= 6 || k == 8; };
             return energyFraction(harmonics(t, 0), [](int k) { return k == 1; }) > 0.999 &&
                    energyFraction(harmonics(t, 40), drawbars) > 0.999;
         }},
        {"METAL BELL", "hum and strike with sidebands at 5, 9, 12: nothing at 3, 4, 6, 7 or 8",
         [](const WavetableData& t) {
             return energyFraction(harmonics(t, 63), [](int k) { return k == 3 || k == 4 || (k >= 6 && k <= 8); }) <
                    1.0e-4;
         }},
        {"VIREN NEAR-FAR", "darkening with distance",
         [](const WavetableData& t) { return centroid(harmonics(t, 63)) < 0.25 * centroid(harmonics(t, 0)); }},
    };
    for (const auto& s : signatures)
        EXPECT_TRUE(s.holds(shipped(s.table))) << s.table << ": " << s.what;
}

TEST(WavetableBank, FindMatchesExactNamesOnly)
{
    const auto& tables = WavetableBank::tables();
    EXPECT_EQ(WavetableBank::find("BASIC SINE-SAW"), &tables[0]);
    EXPECT_EQ(WavetableBank::find("VIREN ECHO"), &tables[31]);
    // Matching is exact: no case folding, no trimming of spaces, and an empty name finds nothing.
    for (const char* name : {"basic sine-saw", "BASIC SINE-SAW ", " BASIC SINE-SAW", "", "NO SUCH TABLE"})
        EXPECT_EQ(WavetableBank::find(name), nullptr) << '"' << name << '"';
}

TEST(WavetableBank, DefaultTablesFollowTheOscillator)
{
    // The cases show that -1 gives the same table as 0 and 7 the same as 2.
    const std::pair<int, const char*> cases[] = {{-1, "BASIC SINE-SAW"},
                                                 {0, "BASIC SINE-SAW"},
                                                 {1, "ANALOG WARM SAW"},
                                                 {2, "DIGITAL FM 2:1"},
                                                 {7, "DIGITAL FM 2:1"}};
    for (const auto& [index, name] : cases)
    {
        EXPECT_EQ(vf::synth::defaultWavetableName(index), name) << index;
        EXPECT_NE(WavetableBank::find(name), nullptr) << name;
    }
}

TEST(WavetableBank, RejectsAnyOtherHeader)
{
    struct Case
    {
        const char* what;
        const char* magic;
        int version, count, frames, size;
    };
    // Each case differs from a valid header (VFWT, version 1, count 1, 2 frames of 2048) in one
    // field only, and the record below holds exactly 2 × 2048 samples, so only that field can
    // cause the rejection.
    const Case cases[] = {
        {"frame size 1024", "VFWT", 1, 1, 2, 1024}, {"version 2", "VFWT", 2, 1, 2, 2048},
        {"count 0", "VFWT", 1, 0, 2, 2048},         {"negative count", "VFWT", 1, -3, 2, 2048},
        {"one frame", "VFWT", 1, 1, 1, 2048},       {"magic", "VFWX", 1, 1, 2, 2048},
    };
    for (const auto& c : cases)
    {
        BankBytes bank;
        bank.header(c.magic, c.version, c.count, c.frames, c.size).record("X", 1.0f, std::vector<int16_t>(4096, 1));
        EXPECT_TRUE(bank.decode().empty()) << c.what;
    }

    // A buffer holding only the magic, and a null buffer of size zero, also decode to no tables.
    EXPECT_TRUE(WavetableBank::decode("VFWT", 4).empty());
    EXPECT_TRUE(WavetableBank::decode(nullptr, 0).empty());
}

TEST(WavetableBank, DecodesNamesScalesAndSamples)
{
    std::vector<int16_t> samples(2 * frameSize, 0);
    samples[0] = 32767;
    samples[1] = -32768;
    samples[2] = -32767;
    // Sample values pin the scaling: 32767 decodes to the scale itself, -32767 to its negative,
    // and -32768 lands slightly beyond it, because decoding divides by 32767.
    samples[frameSize] = 16384; // first sample of frame 1
    const std::string longName(32, 'Q');
    // One high byte in the name field; the decoder must read it as Latin-1 and give the same text
    // as the UTF-8 form checked below.
    const std::string latin1Name = "CAF\xC9";

    BankBytes bank;
    bank.header("VFWT", 1, 2, 2, 2048).record(longName, 0.7f, samples).record(latin1Name, 0.5f, samples);
    const auto tables = bank.decode();
    ASSERT_EQ(tables.size(), 2u);

    // A name filling all 32 bytes has no terminator and must still decode in full.
    EXPECT_EQ(tables[0].name, juce::String(longName)); // all 32 bytes, no NUL needed
    EXPECT_EQ(tables[1].name, juce::String(juce::CharPointer_UTF8("CAF\xC3\x89")));
    EXPECT_EQ(tables[0].frames, 2);
    EXPECT_EQ(tables[0].samples[0], 0.7f);
    EXPECT_EQ(tables[0].samples[1], (-32768.0f * 0.7f) / 32767.0f);
    EXPECT_EQ(tables[0].samples[2], -0.7f);
    EXPECT_EQ(tables[0].samples[3], 0.0f);
    EXPECT_EQ(tables[0].samples[frameSize], (16384.0f * 0.7f) / 32767.0f);
}

TEST(WavetableBank, ARecordCutShortDecodesAsSilence)
{
    BankBytes bank;
    bank.header("VFWT", 1, 3, 2, 2048).record("WHOLE", 1.0f, std::vector<int16_t>(2 * frameSize, 1000));
    // A hand-written second record: a name padded to 32 bytes and a scale of 1.0, then only 100 of
    // its 4096 samples, then one stray byte.
    bank.out.write("HALF", 4);
    bank.out.write(std::string(28, '\0').data(), 28);
    bank.out.writeFloat(1.0f);
    for (int i = 0; i < 100; ++i)
        bank.out.writeShort(1000);
    bank.out.writeByte(7); // half a sample

    const auto tables = bank.decode();
    // Three tables still come back for a count of 3: the short record keeps its 100 samples and is
    // zero-filled past them, and the third, absent entirely, has an empty name and a full-length
    // buffer.
    ASSERT_EQ(tables.size(), 3u); // the header's count, whatever is missing
    EXPECT_EQ(tables[0].samples.back(), 1000.0f / 32767.0f);
    EXPECT_EQ(tables[1].name, "HALF");
    EXPECT_EQ(tables[1].samples[99], 1000.0f / 32767.0f);
    // The stray byte is not read as a sample, so sample 100 is zero.
    EXPECT_EQ(tables[1].samples[100], 0.0f);
    EXPECT_EQ(tables[1].samples.size(), 2u * frameSize);
    EXPECT_EQ(tables[2].name, "");
    EXPECT_EQ(tables[2].samples.size(), 2u * frameSize);
    EXPECT_EQ(*std::max_element(tables[2].samples.begin(), tables[2].samples.end()), 0.0f);
}
