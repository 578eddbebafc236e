#pragma once

#include "records/ExtraState.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

// Shared by the state tests: a sound away from the defaults, raw state blobs, and checks that a
// restored instance holds only sane values.

namespace vf::test
{
/** A record with every field away from its default and every value inside the reader's ranges. */
inline ExtraState unusualExtraState()
{
    ExtraState s;
    s.oscTable = {"Glass Choir", "", juce::String(juce::CharPointer_UTF8("\xe6\xb3\xa2 <&\">"))};
    s.lfoCurve[0] = {{0.0f, 0.25f, -1.0f}, {1.0f, 0.75f, 1.0f}};
    s.lfoCurve[3] = {{0.9f, 0.1f, 0.3f}, {0.1f, 0.2f, -0.7f}, {0.5f, 1.0f, 0.0f}, {0.6f, 0.0f, 1.0e-7f}};
    s.lfoCurve[7] = {{0.0f, 1.0f / 3.0f, 0.123456789f}, {0.333333343f, 0.0f, 0.0f}, {1.0f, 1.0f, -0.5f}};
    for (int i = 0; i < ExtraState::numModRows; ++i)
    {
        auto& row = s.mod[(size_t) i];
        row.src = i % 3 == 0 ? "LFO" + juce::String(i % 8 + 1) : juce::String();
        row.dst = i % 2 == 0 ? "osca_pos" : "flt" + juce::String(i % 2 + 1) + "_cutoff";
        row.bipolar = i % 5 == 0;
        row.curve = (float) (i - 32) / 32.0f;
        row.on = i % 7 != 0;
    }
    s.fxOrder = {8, 3, 0, 7, 1, 6, 2, 5, 4};
    s.macroName = {"", "WOBBLE", "A,B", "MACRO 4 "};
    for (int i = 0; i < ExtraState::numSteps; ++i)
    {
        auto& step = s.step[(size_t) i];
        step.gate = i % 3;
        step.vel = 0.01f + (float) i * 0.061f;
        step.x = -1.0f + (float) i / 7.5f;
        step.y = std::sin((float) i);
        step.deg = -7 + i * 21 / 15;
        step.oct = i % 3 - 1;
    }
    s.legacyFilterLevel = true;
    return s;
}

/** XML text wrapped as a state blob: "VC2!", the given length field (the text's length when
    negative), the text and a zero byte. */
inline juce::MemoryBlock stateBlob(const juce::String& xml, int64_t lengthField = -1)
{
    const auto text = xml.toStdString();
    const auto length = (uint32_t) (lengthField < 0 ? (int64_t) text.size() : lengthField);
    juce::MemoryOutputStream out;
    out.write("VC2!", 4);
    out.writeInt((int) length);
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

/** The XML text of a state blob, or nothing when the block is too short. */
inline juce::String stateText(const juce::MemoryBlock& blob)
{
    if (blob.getSize() < 9)
        return {};
    return juce::String::fromUTF8(static_cast<const char*>(blob.getData()) + 8, (int) blob.getSize() - 9);
}

inline std::vector<float> normalisedValues(juce::AudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* p : processor.getParameters())
        values.push_back(p->getValue());
    return values;
}

/** Exactly the same normalised value in every parameter. */
inline void expectSameValues(const juce::Array<juce::AudioProcessorParameter*>& got,
                             const juce::Array<juce::AudioProcessorParameter*>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i]->getValue(), expected[i]->getValue()) << got[i]->getName(64);
}

/** Every parameter to a random legal value (on its steps), drawn from a fixed seed. */
inline void randomiseParameters(juce::AudioProcessor& processor, int seed)
{
    juce::Random random(seed);
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            ranged->setValueNotifyingHost(ranged->convertTo0to1(ranged->convertFrom0to1(random.nextFloat())));
}

/** A damaged copy of a state blob, the kind of damage chosen by the round: bytes flipped anywhere
    (the header included), the block cut short, one quoted value replaced by a number text that
    parses to something no parameter or record may hold, or a span overwritten by random bytes. */
inline juce::MemoryBlock mutatedBlob(const juce::MemoryBlock& original, std::mt19937& rng, int round)
{
    auto below = [&rng](size_t n) { return n == 0 ? size_t(0) : (size_t) (rng() % n); };
    static const char* const poison[] = {"nan", "-inf", "1e999", "-1e999", "1e-320", "99999999999", "-0", ""};

    juce::MemoryBlock blob(original);
    auto* bytes = static_cast<char*>(blob.getData());
    switch (round % 4)
    {
    case 0:
        for (int k = 0, n = 1 + (int) below(8); k < n; ++k)
            bytes[below(blob.getSize())] ^= (char) (1 + below(255));
        break;
    case 1:
        blob.setSize(below(blob.getSize()));
        break;
    case 2:
    {
        auto text = stateText(blob);
        const int quote = text.indexOfChar((int) below((size_t) text.length()), '"');
        const int close = quote < 0 ? -1 : text.indexOfChar(quote + 1, '"');
        if (close > quote)
            text = text.replaceSection(quote + 1, close - quote - 1, poison[below(std::size(poison))]);
        blob = stateBlob(text);
        break;
    }
    default:
        for (size_t k = 8 + below(blob.getSize() - 8), n = below(64); k < blob.getSize() && n > 0; ++k, --n)
            bytes[k] = (char) rng();
        break;
    }
    return blob;
}

/** True when every float of the record is finite and inside the reader's ranges, every curve has
    at least two points and the effect order is a permutation. */
inline bool extraStateIsSane(const ExtraState& s)
{
    auto inside = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    for (const auto& curve : s.lfoCurve)
    {
        if (curve.size() < 2)
            return false;
        for (const auto& p : curve)
            if (!inside(p.x, 0.0f, 1.0f) || !inside(p.y, 0.0f, 1.0f) || !inside(p.curve, -1.0f, 1.0f))
                return false;
    }
    for (const auto& row : s.mod)
        if (!inside(row.curve, -1.0f, 1.0f))
            return false;
    for (const auto& step : s.step)
        if (step.gate < 0 || step.gate > 2 || !inside(step.vel, 0.01f, 1.0f) || !inside(step.x, -1.0f, 1.0f) ||
            !inside(step.y, -1.0f, 1.0f) || step.deg < -7 || step.deg > 14 || step.oct < -1 || step.oct > 1)
            return false;
    auto order = s.fxOrder;
    std::sort(order.begin(), order.end());
    for (int i = 0; i < ExtraState::numFxSlots; ++i)
        if (order[(size_t) i] != i)
            return false;
    return true;
}
} // namespace vf::test
