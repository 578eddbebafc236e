#pragma once

#include "AudioAudit.h"
#include "harness/PluginHarness.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vf::conformance
{
/** The instrument's own bytes inside a hosted state: the host wraps the VST3 component state,
    whose first 9 + N bytes are the plug-in's blob ("VC2!", N little-endian, N bytes, a NUL);
    the VST3 wrapper appends its own data after that. Empty when the state holds no such blob. */
juce::MemoryBlock pluginBytes(const juce::MemoryBlock& hostState);

/** Where two state blobs first differ, with the text around it, for failure messages. */
std::string firstDifference(const juce::MemoryBlock& a, const juce::MemoryBlock& b);

/** Random draws with a fixed seed, so a failing run can be repeated exactly. */
class Random
{
public:
    explicit Random(uint32_t seed) : engine(seed) {}
    float unit() { return (float) (engine() >> 8) * (1.0f / 16777216.0f); } // 0 <= x < 1
    int below(int n) { return (int) (engine() % (uint32_t) n); }
    bool chance(float p) { return unit() < p; }

private:
    std::mt19937 engine;
};

/** A host's audio loop: preallocated buffers, notes and parameter moves played block by block,
    every block audited. Use from one thread at a time. */
class HostSession
{
public:
    HostSession(juce::AudioPluginInstance& plugin, int blockSize, uint32_t seed);

    /** Renders one block of the given length (at most the block size), with a few random notes
        started or released somewhere inside it. */
    void renderBlock(int numSamples);
    /** Moves a random choice of the instrument's parameters to random values. */
    void automate(int count);
    /** Releases every held note with all-notes-off and renders one more block. */
    void releaseAll();

    AudioAudit audit;

private:
    juce::AudioPluginInstance& plugin;
    juce::Array<juce::AudioProcessorParameter*> params;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<int> held;
    Random random;
};

/** The host's view of the instrument's parameters: automatable, without the wrapper's bypass. */
juce::Array<juce::AudioProcessorParameter*> instrumentParameters(juce::AudioPluginInstance& plugin);

class ConformanceTest : public ::testing::Test
{
protected:
    vf::test::ScopedTemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juceInit;

    std::unique_ptr<vf::harness::HostedPlugin> load(double rate = 48000.0, int block = 512);
};
} // namespace vf::conformance
