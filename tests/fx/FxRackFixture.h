/*
 * Gives each rack test a JUCE runtime, a parameter host, an FxRack bound to that host's parameters
 * and prepared at 48 kHz before every test, and a RackDriver over the rack; helpers switch slots
 * through ids built as fx_<word>_on and fx_<word>_mix, and fill all four buses with noise or a
 * constant.
 */
#pragma once

#include "FxTestRig.h"

#include <gtest/gtest.h>

namespace vf::test
{
inline const char* const slotWords[] = {"drive", "chorus", "flanger", "phaser", "eq",
                                        "comp",  "filter", "delay",   "reverb"};

/** A prepared rack bound to its own effects parameters, driven as the engine drives it. */
class FxRackTest : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
    FxParameterHost host;
    // Members are built in declaration order, so the host exists before the rack binds to its
    // parameters, and the rack exists before the driver takes it.
    vf::synth::FxRack rack{host.parameters};
    RackDriver driver{rack};

    void SetUp() override { rack.prepare(48000.0); }

    void allSlotsOff()
    {
        for (auto* word : slotWords)
            host.set(juce::String("fx_") + word + "_on", 0.0f);
    }

    /** Only this slot on, at full mix. */
    void soloSlot(const char* word)
    {
        allSlotsOff();
        host.set(juce::String("fx_") + word + "_on", 1.0f);
        host.set(juce::String("fx_") + word + "_mix", 100.0f);
    }

    static StereoBuses noiseBuses(size_t length)
    {
        StereoBuses b(length);
        b.mainL = whiteNoise(length, 1);
        b.mainR = whiteNoise(length, 2);
        b.sendL = whiteNoise(length, 3);
        b.sendR = whiteNoise(length, 4);
        return b;
    }

    static StereoBuses constantBuses(size_t length, float value)
    {
        StereoBuses b(length);
        for (auto* channel : {&b.mainL, &b.mainR, &b.sendL, &b.sendR})
            std::fill(channel->begin(), channel->end(), value);
        return b;
    }
};
} // namespace vf::test
