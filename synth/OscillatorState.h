#pragma once

#include "synth/MipTable.h"
#include "synth/OscillatorReadLanes.h"

#include <cstdint>

namespace vf::synth
{
/** The running state of one wavetable oscillator of a voice: its unison phases, the values its
    ramps glide through, and the unison tables built for the inputs they were computed from.
    Phases are unsigned 32-bit fixed point: 2^32 is one cycle and the wrap is the cycle restart. */
struct OscillatorState
{
    static constexpr int maxUnison = 16;

    uint32_t unisonPhase[maxUnison] = {};
    float curPos = 0.0f; // 0..1 before clamping; the editor shows it
    float curLevel = 0.0f;
    float curDetune = 0.0f;      // taken at each control-block start
    float curWarpAmount[2] = {}; // never below 0
    float posStep = 0.0f;        // per-sample increments over the current control block
    float levelStep = 0.0f;
    float warpAmountStep[2] = {};
    float lastOut = 0.0f;              // latest output before the level; FM and RM of the others read it
    float pendingStep[maxUnison] = {}; // step correction owed to each copy's next sample

    // The unison tables and the inputs they were built for.
    bool unisonValid = false;
    double unisonRate = 0.0;
    double unisonBandwidth = 0.0;
    double unisonHoldAbove = 0.0;
    float unisonPitch = 0.0f;
    float unisonDetune = 0.0f;
    float unisonBlend = 0.0f;
    int32_t unisonCount = 0;
    int32_t unisonStack = 0;
    // The table is recognised by its serial: a new table may be given the address of a freed one.
    uint64_t unisonTableSerial = 0;
    const MipTable::Level* unisonMip[maxUnison] = {};
    uint32_t unisonInc[maxUnison] = {};
    float unisonGain[maxUnison] = {};
    int32_t unisonSide[maxUnison] = {}; // 0 left, 1 right, -1 both

    // A change of the unison count crossfades: the copies it replaced play on, fading out, beside
    // the new ones fading in. Their own phases and tables, as they were at the change.
    int32_t fadeRemaining = 0; // samples at the render rate left of the crossfade; 0: none
    int32_t fadeLength = 0;
    int32_t fadeCount = 0;
    uint32_t fadePhase[maxUnison] = {};
    uint32_t fadeInc[maxUnison] = {};
    float fadeGain[maxUnison] = {};
    float fadePending[maxUnison] = {};
    int32_t fadeSide[maxUnison] = {};
    const MipTable::Level* fadeMip[maxUnison] = {};

    // The cross path's lanes of the copies, kept from call to call while the copies' levels, the
    // table (by its serial) and the frame pair hold.
    CrossLanes crossLanes;
    int32_t crossLanesFrame = -1;
    uint64_t crossLanesSerial = 0;
    const MipTable::Level* crossLanesMip[maxUnison] = {};
};
} // namespace vf::synth
