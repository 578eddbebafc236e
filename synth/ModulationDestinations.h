#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace vf::synth
{
/** What a destination moves. Kinds below VirenX act per voice; VirenX and above once per block.
    Lfo and Random act globally instead when their unit runs GLOBAL. */
enum class ModDestinationKind : int32_t
{
    OscPosition,
    OscSemi,
    OscFine,
    OscLevel,
    OscPan,
    OscDetune,
    OscBlend,
    OscWarpAmount,
    SubLevel,
    NoiseLevel,
    NoiseTone,
    FilterCutoff,
    FilterResonance,
    FilterDrive,
    FilterKeyTrack,
    FilterEnvAmount,
    FilterBlend,
    Envelope,
    Lfo,
    Random,
    Glide,
    OscPhase,
    VirenX,
    VirenY,
    Space,
    UnisonSpread,
    Effect,
    OutputGain
};

constexpr bool isGlobalKind(ModDestinationKind kind) noexcept
{
    return kind >= ModDestinationKind::VirenX;
}

/** One registered destination. Parameter and value are null when the tree lacks the id. */
struct ModDestination
{
    juce::RangedAudioParameter* parameter = nullptr;
    ModDestinationKind kind = ModDestinationKind::OscPosition;
    int32_t unit = 0; // which oscillator, filter, envelope, LFO or random source
    int32_t sub = 0;  // which setting of the unit (warp, envelope setting, LFO period/fade/phase)
    std::atomic<float>* value = nullptr;
};

/** Room in the destination table; the engine registers fewer. */
constexpr int maxModDestinations = 192;

using AddModDestination = std::function<void(const juce::String& id, ModDestinationKind kind, int unit, int sub)>;

/** Calls add for every modulation destination, in index order (construction only). */
void forEachModDestination(const AddModDestination& add);
} // namespace vf::synth
