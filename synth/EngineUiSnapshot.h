#pragma once

#include "dsp/EngineSizes.h"

#include <atomic>
#include <cstdint>

namespace vf::synth
{
/** What the engine shows the editor after each block. */
struct EngineUiSnapshot
{
    static constexpr int maxVoices = 32;
    static constexpr int numLfos = dsp::sizes::numLfos;
    static constexpr int maxDestinations = 192;

    struct VoiceView
    {
        int note = -1;
        float velocity = 0.0f;
        float wtPos[3] = {0.0f, 0.0f, 0.0f}; // oscillators A, B, C
    };

    VoiceView voices[maxVoices];
    int voiceCount = 0; // entries from voiceCount on are stale
    float sideX[2] = {0.0f, 0.0f};
    float sideY[2] = {0.0f, 0.0f};
    float lfo[numLfos] = {}; // where each LFO stands in its cycle, 0..1
    float destValue[maxDestinations] = {};
    bool destModulated[maxDestinations] = {};
};

/** Hands snapshots from the audio thread to the message thread without either side waiting:
    three copies, one owned by each side and one in the middle, swapped by one atomic exchange. */
class UiSnapshotExchange
{
public:
    /** Writer (audio thread): the copy to fill before publishing. */
    EngineUiSnapshot& back() noexcept { return copies[backIndex]; }

    /** Writer: hands the filled copy over and takes the middle one as the next back copy. */
    void publish() noexcept;

    /** Reader (message thread): the newest published copy; it stays unchanged until the next call. */
    const EngineUiSnapshot& latest() noexcept;

private:
    static constexpr uint32_t freshBit = 4;
    static constexpr uint32_t indexMask = 3;
    static_assert(std::atomic<uint32_t>::is_always_lock_free);

    EngineUiSnapshot copies[3];
    // The middle copy's index and whether it is newer than the reader's; exchanged by both threads.
    std::atomic<uint32_t> middle{1};
    int backIndex = 0;  // audio thread only
    int frontIndex = 2; // message thread only
};
} // namespace vf::synth
