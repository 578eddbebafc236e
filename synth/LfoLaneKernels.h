// The looping LFOs' kernel, compiled once per path: the including file defines VF_LANES (1, 2 or
// 4) and includes this inside its own namespace (lanes1, lanes2, lanes4), with the matching
// instruction set enabled for the whole file. Each lane does advanceBy's looping arithmetic in the
// same order; contraction into fused multiply-adds is off, so every path gives the same bits.

#include "dsp/LaneVectors.h"

#if VF_LANES != 1
typedef int I __attribute__((vector_size(4 * VF_LANES)));
#endif

// A floor the instruction set answers exactly for every double; otherwise a truncation, exact
// only while a value stays below 2^31 in magnitude (the kernel checks that first).
#if VF_LANES == 1 || (VF_LANES == 4 && defined(__AVX__)) || (VF_LANES == 2 && defined(__SSE4_1__))
constexpr bool exactFloor = true;
#else
constexpr bool exactFloor = false;
#endif

inline V floorLanes(V x) noexcept
{
#if VF_LANES == 1
    return std::floor(x);
#elif VF_LANES == 4 && defined(__AVX__)
    return __builtin_ia32_roundpd256(x, 0x09); // toward minus infinity, no exception
#elif VF_LANES == 2 && defined(__SSE4_1__)
    return __builtin_ia32_roundpd(x, 0x09);
#else
    const V t = __builtin_convertvector(__builtin_convertvector(x, I), V);
    const V below = (V) ((Mask) (V{} + 1.0) & (t > x));
    // The sign of x stays on a zero result, as floor(-0.0) is -0.0.
    const Mask sign = (Mask) x & (Mask{} + (-0x7fffffffffffffffLL - 1));
    return (V) ((Mask) (t - below) | sign);
#endif
}

/** Whether every lane whose bit is set in active is below 2^31 in magnitude (a NaN is not). */
inline bool truncates(V x, unsigned active) noexcept
{
    for (int lane = 0; lane < W; ++lane)
        if (((active >> lane) & 1u) != 0 && !(std::fabs(get(x, lane)) < 2147483647.0))
            return false;
    return true;
}

/** advanceLoopingLfos on W lanes at a time. Refuses (false, nothing changed) only where its floor
    truncates and a phase is out of that floor's range. */
bool advanceLooping(LfoPhase* lfo, const LfoParams* settings, const double* step, const LfoTables& tables, double s,
                    unsigned lanes, float* values) noexcept
{
    static_assert(numLfoTables % W == 0);
    double phases[numLfoTables];
    double xs[numLfoTables];
    double floors[numLfoTables];
    for (int k = 0; k < numLfoTables; k += W)
    {
        const unsigned active = (lanes >> k) & ((1u << W) - 1u);
        if (active == 0)
            continue;
        V phase, offset, increment;
        for (int lane = 0; lane < W; ++lane)
        {
            put(phase, lane, lfo[k + lane].phase);
            put(offset, lane, settings[k + lane].phase);
            put(increment, lane, step[k + lane]);
        }
        // phase += step; phase = phase - floor(phase); position = (phase - floor(phase)) + offset.
        const V sum = phase + increment;
        if (!exactFloor && !truncates(sum, active))
            return false;
        const V p = sum - floorLanes(sum);
        const V position = (p - floorLanes(p)) + offset;
        if (!exactFloor && !truncates(position, active))
            return false;
        // readLfoTable: x = (position - floor(position)) * size, then floor(x).
        const V x = (position - floorLanes(position)) * (double) lfoTableSize;
        const V f = floorLanes(x);
        for (int lane = 0; lane < W; ++lane)
        {
            phases[k + lane] = get(p, lane);
            xs[k + lane] = get(x, lane);
            floors[k + lane] = get(f, lane);
        }
    }

    // The table read's limits and interpolation, and the slew, one by one.
    const float maxStep = (float) (s / lfoFullScaleSlewSeconds);
    for (int k = 0; k < numLfoTables; ++k)
    {
        if (((lanes >> k) & 1u) == 0)
            continue;
        const LfoTable& table = tables[(size_t) k];
        const int f = (int) floors[k];
        const int i = f < 0 ? 0 : (f > lfoTableSize - 1 ? lfoTableSize - 1 : f);
        const float value = table[(size_t) i] + (table[(size_t) i + 1] - table[(size_t) i]) * (float) (xs[k] - i);
        lfo[k].phase = phases[k];
        const float move = value - lfo[k].output;
        lfo[k].output += move < -maxStep ? -maxStep : (maxStep < move ? maxStep : move);
        values[k] = lfo[k].output;
    }
    return true;
}
